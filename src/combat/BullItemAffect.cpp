/*
 * Switches the reusable charge trigger on and off; Begin forgets the last charge's victims, so
 * each of them can be hit again.
 */
#include "combat/BullItemAffect.h"

#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"

namespace kestrel {

void BullItemAffect::Begin() {
    listPlayer.clear();
    gameObject().SetActive(true);
    SetColliderEnabled(true);
}

void BullItemAffect::FinishCharge() {
    ReleaseVictims();
    gameObject().SetActive(false);
}

void BullItemAffect::OnHit(PlayerManager& victim) {
    victim.ReceivedDamage(DamageSource::Skill(masterId), damage);
}

}  // namespace kestrel
