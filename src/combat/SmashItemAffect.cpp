/*
 * Sets up a pooled ring for one smash and runs it on two timers, one closing the collider and a
 * later one finishing the effect.
 */
#include "combat/SmashItemAffect.h"

#include "character/PlayerManager.h"
#include "foundation/Extention.h"
#include "platform/core/Transform.h"

namespace kestrel {

void SmashItemAffect::InitiateStats(std::int16_t casterId, float reach, std::int16_t effectDamage) {
    // An old timer would end this smash early, and an old victim would be spared by it.
    StopAllRoutines();
    listPlayer.clear();
    masterId = casterId;
    radius = reach;
    damage = effectDamage;
    // Reach 3 gives scale 6, and 0.5 * 6 is the radius 3.
    transform().SetLocalScale(glm::vec3(2.0f * reach));
    SetColliderEnabled(true);
    Ref<SmashItemAffect> self(this);
    Extention::DelayCall(*this, kStrikeSeconds, [self] {
        if (self) self->SetColliderEnabled(false);
    });
    Extention::DelayCall(*this, SMASH_AFFECT_DURATION, [self] {
        if (self) self->Finish();
    });
}

void SmashItemAffect::OnHit(PlayerManager& victim) {
    victim.ReceivedDamage(DamageSource::Skill(masterId), damage);
}

}  // namespace kestrel
