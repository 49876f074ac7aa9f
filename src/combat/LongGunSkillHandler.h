#pragma once
// The long gun: one fast bullet along the aim. The owner aims and fires; every client
// flies the bullet itself from the owner's creation call.
#include "combat/GunBulletItem.h"
#include "combat/GunSkillHandler.h"
#include "data/LongGunSkillData.h"

namespace kestrel {

class LongGunSkillHandler : public GunSkillHandler<LongGunSkillHandler, LongGunSkillData, GunBulletItem> {
public:
    static constexpr const char* kActiveCall = "ActiveLongGunRPC";
    static constexpr const char* kCreateCall = "LGCreateBulletRPC";

    LongGunSkillHandler();
    void CreateItemAffect(std::int16_t shooterId, glm::vec3 position, glm::vec2 direction) override;
};

}  // namespace kestrel
