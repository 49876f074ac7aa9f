/*
 * Starts a pooled strip facing the aim, lets its collider strike briefly and then finishes it,
 * without scaling it to width or reach.
 */
#include "combat/SmashLongItemAffect.h"

#include "character/PlayerManager.h"
#include "foundation/Extention.h"

namespace kestrel {

void SmashLongItemAffect::InitiateStats(std::int16_t casterId, float width, std::int16_t effectDamage,
                                        float reach, glm::vec3 forward) {
    // Timers go first: one left from an earlier use would switch the collider off or finish the
    // effect during this cast.
    StopAllRoutines();
    listPlayer.clear();
    masterId = casterId;
    Face(forward);
    radius = width;
    damage = effectDamage;
    range = reach;
    SetColliderEnabled(true);
    Ref<SmashLongItemAffect> self(this);
    Extention::DelayCall(*this, kStrikeSeconds, [self] {
        if (self) self->SetColliderEnabled(false);
    });
    Extention::DelayCall(*this, SMASH_LONG_AFFECT_DURATION, [self] {
        if (self) self->Finish();
    });
}

void SmashLongItemAffect::OnHit(PlayerManager& victim) {
    victim.ReceivedDamage(DamageSource::Skill(masterId), damage);
}

}  // namespace kestrel
