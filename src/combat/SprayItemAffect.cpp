/*
 * Runs a stun zone for one cast: its collider is left on until the timer calls Finish, so someone
 * who walks in late is stunned too.
 */
#include "combat/SprayItemAffect.h"

#include "character/PlayerManager.h"
#include "combat/PlayerAffects.h"
#include "foundation/Extention.h"
#include "platform/physics/Collider.h"

namespace kestrel {

void SprayItemAffect::Initiate(std::int16_t casterId, float stunSeconds, glm::vec3 forward) {
    StopAllRoutines();
    listPlayer.clear();
    Face(forward);
    masterId = casterId;
    stunDuration = stunSeconds;
    SetColliderEnabled(true);
    Ref<SprayItemAffect> self(this);
    Extention::DelayCall(*this, DURATION, [self] {
        if (self) self->Finish();
    });
}

void SprayItemAffect::OnHit(PlayerManager& victim) {
    if (auto* affects = victim.GetPlayerComponent<PlayerAffects>()) affects->Stunned(masterId, stunDuration);
}

// The victim drops the collider on leaving but stays in listPlayer, so coming back in does not
// stun again.
void SprayItemAffect::CollisionExit(PlayerManager& victim) {
    if (Collider* c = myCollider.get()) RemoveFrom(victim, *c);
}

}  // namespace kestrel
