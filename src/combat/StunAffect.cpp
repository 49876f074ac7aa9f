/*
 * Freezes a character by writing the same locked state on each update and undoing it at the end.
 * That state lives on the victim and is shared with other stuns on it, so the affect keeps no
 * record of what was set before. The stars belong to this affect and go back to the pool through
 * ReturnStars.
 */
#include "combat/StunAffect.h"

#include "character/PlayerAnimation.h"
#include "character/PlayerManager.h"
#include "foundation/ObjectPools.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace kestrel {

StunAffect::StunAffect(PlayerManager* originPlayer, PlayerManager* destinationPlayer, float seconds)
    : BaseAffect(originPlayer, destinationPlayer, seconds) {
    ObjectPools* pools = destinationPlayer ? ObjectPools::Of(destinationPlayer->world()) : nullptr;
    if (pools) {
        if (GameObject* stars = pools->SpawnObject(TemplateType::affect_stunned, destinationPlayer->GetPosition())) {
            transEffStunned = stars->ref();
        }
    }
}

// The repeat matters when stuns overlap: with 1 s and 2 s begun together, the first unlocks the
// victim at 1 s and the second's next update locks it again.
void StunAffect::AffectUpdate(float) {
    PlayerManager* victim = destination.get();
    if (!victim) return;
    victim->SetLockRotation(true);
    victim->SetTimeScaleMoverment(0);
    victim->timeScale = 0;
    victim->AllSkillIsLocked(true);
    if (PlayerAnimation* a = victim->AnimationMgr()) a->Stuned();
    if (GameObject* stars = transEffStunned.get()) stars->transform().SetPosition(victim->GetPosition());
}

void StunAffect::EndPhase() {
    ReturnStars();
    if (PlayerManager* victim = destination.get()) {
        victim->SetLockRotation(false);
        victim->SetTimeScaleMoverment(1);
        victim->timeScale = 1;
        victim->AllSkillIsLocked(false);
        if (PlayerAnimation* a = victim->AnimationMgr()) a->SetDisable(false);
    }
    BaseAffect::EndPhase();
}

// Gives back the stars without unlocking the victim; EndPhase does that.
void StunAffect::DisposeAffect() { ReturnStars(); }

void StunAffect::ReturnStars() {
    GameObject* stars = transEffStunned.get();
    // Cleared first, so a DisposeAffect after EndPhase finds nothing and cannot return the stars
    // twice.
    transEffStunned = Ref<GameObject>();
    if (!stars) return;
    if (ObjectPools* pools = ObjectPools::Of(stars->world())) pools->DespawnObject(*stars);
}

}  // namespace kestrel
