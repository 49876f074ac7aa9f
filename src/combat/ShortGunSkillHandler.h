#pragma once
// The shotgun: a fan of five slow pellets, each dealing the full weapon damage. Pellet ids
// are 1000 + k, so a remote removal can tell them from long-gun bullets.
#include "battle/NetSkillData.h"
#include "combat/BaseCommonSkill.h"
#include "combat/ShortgunBulletItem.h"
#include "data/ShortGunSkillData.h"

#include <map>

namespace kestrel {

class RpcRegistry;

class ShortGunSkillHandler : public BaseCommonSkill<ShortGunSkillData> {
public:
    static constexpr int kPellets = 5;
    static constexpr std::int16_t kFirstPelletId = 1000;
    static void RegisterRpcs(RpcRegistry& rpcs);

    float offer = 0.2f;
    float offerY = 0.2f;
    std::map<std::int16_t, Ref<ShortgunBulletItem>> dicBullets;  // live pellets by id

    ShortGunSkillHandler();
    void ActiveSkill(glm::vec2 direction) override;
    void CreateItemAffect(std::int16_t shooterId, glm::vec3 position, glm::vec2 direction) override;
    void DespawnBulletRPC(std::int16_t bulletId);
    // The headings (degrees) of the pellets of a shot at heading h with spread s, in the
    // order they are made: h - s/2 + k*s/5 for k = 5 .. 1.
    static std::vector<float> PelletAngles(float heading, float spread);

    void ActiveShortGunRPC(glm::vec2 direction);
    void SGCreateBulletRPC(NetSkillData data);

    void Awake() override;

private:
    void Fire(glm::vec2 aim);
    void OnBulletDespawn(std::int16_t id);
};

}  // namespace kestrel
