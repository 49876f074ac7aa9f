#pragma once
// Shared part of the skill effects that touch characters (CoCo, long smash, spray, charge):
// each character is hit at most once per effect, and when the effect ends its collider
// leaves the lists of everyone it hit.
#include "character/IDamageDealer.h"
#include "combat/BaseItemSpawned.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class Collider;

class SkillItemAffect : public BaseItemSpawned, public IDamageDealer {
public:
    Ref<Collider> myCollider;  // trigger tagged "DealDamage"
    std::vector<Ref<PlayerManager>> listPlayer;

    std::int16_t GetMasterId() const override { return masterId; }
    void DealDamage(PlayerManager& victim) override;
    void CollisionExit(PlayerManager& victim) override;
    // Faces `forward` on the ground.
    void Face(glm::vec3 forward);
    void SetColliderEnabled(bool on);
    // Releases every victim and returns to the pool.
    void Finish();

    void Awake() override;
    void OnTriggerExit(Collider& other) override;

protected:
    // Called once per victim.
    virtual void OnHit(PlayerManager& victim) = 0;
    // Leaves the hit victims' lists and forgets them.
    void ReleaseVictims();
};

}  // namespace kestrel
