/*
 * Resets a hit area for a new cast, times its active span and deals its damage.
 */
#include "combat/CocoItemAffect.h"

#include "character/PlayerManager.h"
#include "foundation/Extention.h"

namespace kestrel {

void CocoItemAffect::Initiate(std::int16_t casterId, std::int16_t effectDamage, glm::vec3 forward) {
    // Old timers go first, or a leftover Finish could cut the new cast short.
    StopAllRoutines();
    listPlayer.clear();
    Face(forward);
    damage = effectDamage;
    masterId = casterId;
    SetColliderEnabled(false);
    Ref<CocoItemAffect> self(this);
    Extention::DelayCall(*this, kArmSeconds, [self] {
        if (self) self->SetColliderEnabled(true);
    });
    // Both delays count from this call, so the area can hit for 0.75 - 0.15 = 0.6 s.
    Extention::DelayCall(*this, COCO_AFFECT_DURATION, [self] {
        if (self) self->Finish();
    });
}

void CocoItemAffect::OnHit(PlayerManager& victim) {
    victim.ReceivedDamage(DamageSource::Skill(masterId), damage);
}

}  // namespace kestrel
