#pragma once
// Base of the long-gun bullet and the shotgun pellet: damage on the characters it touches
// (through their damage intake, which only the victim's owner applies), gone with a hit
// effect on scenery, on a character, on a remote removal or at the end of its range.
#include "character/IDamageDealer.h"
#include "combat/BaseItemSpawned.h"
#include "foundation/CommonSkillLevel.h"

#include <cstdint>
#include <functional>

namespace kestrel {

class Collider;

class BaseBulletSpawned : public BaseItemSpawned, public IDamageDealer {
public:
    static constexpr float kEffectSeconds = 1.0f;

    std::int16_t bulletId = 0;
    std::int16_t damage = 0;
    Ref<Collider> myCollider;
    const Template* hitTemplate = nullptr;
    const Template* muzzleTemplate = nullptr;
    std::function<void(std::int16_t)> OnBulletDespawn;

    void OnStaticCollision() override { DoDestroy(); }
    void Despawn() override;
    std::int16_t GetMasterId() const override { return masterId; }
    void DealDamage(PlayerManager& victim) override;
    void CollisionExit(PlayerManager& victim) override;
    virtual void Setup(CommonSkillLevel level, glm::vec3 forward, float range);
    virtual void Setup(CommonSkillLevel level, float range, float angle, float spread);
    virtual void SetBulletId(std::int32_t id) { bulletId = static_cast<std::int16_t>(id); }

    void InitiateStats(std::int16_t playerId, std::int16_t bulletDamage);
    void ShowMuzzle();
    // The hit effect where the bullet is, then back to the pool.
    void DoDestroy();

    void Awake() override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace kestrel
