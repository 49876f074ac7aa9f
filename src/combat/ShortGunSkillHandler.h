#pragma once
// The shotgun: a fan of five slow pellets, each dealing the full weapon damage. Pellet ids
// are 1000 + k, so a remote removal can tell them from long-gun bullets.
#include "combat/GunSkillHandler.h"
#include "combat/ShortgunBulletItem.h"
#include "data/ShortGunSkillData.h"

#include <vector>

namespace kestrel {

class ShortGunSkillHandler
    : public GunSkillHandler<ShortGunSkillHandler, ShortGunSkillData, ShortgunBulletItem> {
public:
    static constexpr const char* kActiveCall = "ActiveShortGunRPC";
    static constexpr const char* kCreateCall = "SGCreateBulletRPC";
    static constexpr int kPellets = 5;
    static constexpr std::int16_t kFirstPelletId = PlayerManager::kFirstPelletId;

    ShortGunSkillHandler();
    void CreateItemAffect(std::int16_t shooterId, glm::vec3 position, glm::vec2 direction) override;
    // The headings (degrees) of the pellets of a shot at heading h with spread s, in the
    // order they are made: h - s/2 + k*s/5 for k = 5 .. 1.
    static std::vector<float> PelletAngles(float heading, float spread);

protected:
    // A player's own shot shakes the device.
    void OnShot() override;
};

}  // namespace kestrel
