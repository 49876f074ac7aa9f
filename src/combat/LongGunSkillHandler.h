#pragma once
// The long gun: one fast bullet along the aim. The owner aims and fires; every client
// flies the bullet itself from the owner's creation call.
#include "battle/NetSkillData.h"
#include "combat/BaseCommonSkill.h"
#include "combat/GunBulletItem.h"
#include "data/LongGunSkillData.h"

#include <map>

namespace kestrel {

class RpcRegistry;

class LongGunSkillHandler : public BaseCommonSkill<LongGunSkillData> {
public:
    static void RegisterRpcs(RpcRegistry& rpcs);

    float offer = 0.2f;  // start ahead of the muzzle along the aim
    float offerY = 0;
    std::map<std::int16_t, Ref<GunBulletItem>> dicBullets;  // live bullets by id

    LongGunSkillHandler();
    void ActiveSkill(glm::vec2 direction) override;
    void CreateItemAffect(std::int16_t shooterId, glm::vec3 position, glm::vec2 direction) override;
    // A bullet of this gun hit someone on the victim owner's client.
    void DespawnBulletRPC(std::int16_t bulletId);

    void ActiveLongGunRPC(glm::vec2 direction);
    void LGCreateBulletRPC(NetSkillData data);

    void Awake() override;

private:
    void Fire(glm::vec2 aim);
    void OnBulletDespawn(std::int16_t id);
};

}  // namespace kestrel
