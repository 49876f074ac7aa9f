/*
 * Keeps the victims of one effect in listPlayer, which both blocks a second hit and tells Finish
 * whose lists the collider must leave.
 */
#include "combat/SkillItemAffect.h"

#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

#include <glm/geometric.hpp>

namespace kestrel {

void SkillItemAffect::Awake() {
    if (!myCollider) {
        if (auto* c = gameObject().GetComponent<Collider>()) myCollider = Ref<Collider>(c);
    }
}

void SkillItemAffect::DealDamage(PlayerManager& victim) {
    for (const auto& p : listPlayer) {
        if (p.get() == &victim) return;
    }
    // Recorded before OnHit, so a DealDamage call made from within the hit finds the victim and
    // returns.
    listPlayer.emplace_back(&victim);
    OnHit(victim);
}

void SkillItemAffect::CollisionExit(PlayerManager&) {}

void SkillItemAffect::OnTriggerExit(Collider& other) {
    if (auto* victim = other.gameObject().GetComponentInParent<PlayerManager>()) CollisionExit(*victim);
}

void SkillItemAffect::Face(glm::vec3 forward) {
    forward.y = 0;
    // A zero direction, or one straight up or down, keeps the present rotation.
    if (glm::length(forward) > 0) transform().LookAt(transform().position() + forward);
}

void SkillItemAffect::SetColliderEnabled(bool on) {
    if (Collider* c = myCollider.get()) c->SetEnabled(on);
}

void SkillItemAffect::ReleaseVictims() {
    for (auto& p : listPlayer) {
        if (PlayerManager* victim = p.get(); victim && myCollider) RemoveFrom(*victim, *myCollider);
    }
    listPlayer.clear();
}

// Pending timers are stopped before the object goes back to the pool, or they could fire during
// its next use.
void SkillItemAffect::Finish() {
    ReleaseVictims();
    StopAllRoutines();
    Despawn();
}

}  // namespace kestrel
