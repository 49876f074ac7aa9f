/*
 * Picks a target for the local human's hero and runs the marker under whichever hero is targeted.
 * Trigger contacts go through Consider, which takes the first acceptable character and ignores the
 * rest while a target is held. Taking or disposing of a target calls IsFollowed on the other
 * hero's PlayerAutoTarget, so the marker that lights up belongs to the victim. Update spins a
 * shown marker and lets go of a target that is gone, inactive or out of range.
 */
#include "character/PlayerAutoTarget.h"

#include "character/PlayerManager.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/tween/TweenSystem.h"

#include <glm/geometric.hpp>

namespace kestrel {

void PlayerAutoTarget::Awake() {
    transform().SetLocalPosition(glm::vec3(0.0f));
    if (GameObject* marker = transTargetShadow.get()) {
        marker->transform().SetLocalScale(dafaultScale);
        // Update turns only y from here on, so the tilt that lays the marker flat is kept.
        rotation = marker->transform().eulerAngles();
        marker->SetActive(false);
    }
}

void PlayerAutoTarget::OnInitiate(PlayerManager& manager) {
    BasePlayerComponent::OnInitiate(manager);
    ShowMarker(false);
    if (manager.IsMineNotBot()) {
        if (auto* capsule = gameObject().GetComponent<CapsuleCollider>()) capsule->SetRadius(RADIUS);
    } else {
        // Only the local player targets; others keep the marker for being targeted.
        for (Collider* c : gameObject().GetComponents<Collider>()) {
            if (c != minePlayerCollider.get()) kestrel::Destroy(*c);
        }
    }
    target = Ref<PlayerManager>();
}

void PlayerAutoTarget::ShowMarker(bool shown) {
    if (GameObject* marker = transTargetShadow.get()) marker->SetActive(shown);
}

Transform* PlayerAutoTarget::GetTargetTransform() const {
    PlayerManager* t = target.get();
    return t ? &t->transform() : nullptr;
}

// Also returns 0 when there is no target, so callers need HasTarget to tell that from a target at
// the same spot.
float PlayerAutoTarget::GetTargetDistance() const {
    PlayerManager* t = target.get();
    PlayerManager* self = PlayerMgr();
    if (!t || !self) return 0;
    return glm::distance(t->GetPosition2D(), self->GetPosition2D());
}

std::optional<glm::vec3> PlayerAutoTarget::TargetPosition() const {
    if (PlayerManager* t = target.get()) return t->GetPosition();
    return std::nullopt;
}

void PlayerAutoTarget::DisposeTarget() {
    if (PlayerManager* t = target.get()) {
        if (auto* theirs = t->gameObject().GetComponentInChildren<PlayerAutoTarget>(true)) theirs->IsFollowed(false);
    }
    target = Ref<PlayerManager>();
}

void PlayerAutoTarget::GettedTarget(PlayerManager& player) {
    target = Ref<PlayerManager>(&player);
    if (auto* theirs = player.gameObject().GetComponentInChildren<PlayerAutoTarget>(true)) theirs->IsFollowed(true);
}

void PlayerAutoTarget::IsFollowed(bool followed) {
    isFollowed = followed;
    ShowMarker(followed);
    GameObject* marker = transTargetShadow.get();
    if (!followed || !marker) return;
    TweenSystem& tweens = TweenSystem::Of(world());
    // A pop still running from an earlier call would go on changing the scale, so it is stopped
    // before the marker jumps to 1.5 and shrinks back to 1.3.
    tweens.KillTarget(&marker->transform());
    marker->transform().SetLocalScale({1.5f, 1.5f, 1.0f});
    tweens.Scale(marker->transform(), dafaultScale, kMarkerPopSeconds);
}

void PlayerAutoTarget::Consider(Collider& other) {
    if (target || &other == minePlayerCollider.get() || !other.CompareTag(TagContant::PLAYER)) return;
    PlayerManager* self = PlayerMgr();
    PlayerManager* candidate = other.gameObject().GetComponent<PlayerManager>();
    if (!self || !candidate || candidate == self || candidate->IsDead) return;
    // Concealment is tested only when a target is chosen; Update does not look at it again.
    if (candidate->IsInvisible() || candidate->IsMischief()) return;
    GettedTarget(*candidate);
}

void PlayerAutoTarget::OnTriggerEnter(Collider& other) { Consider(other); }
// Staying contacts count too, so a character already inside can be taken once it stops hiding or
// the previous target is dropped.
void PlayerAutoTarget::OnTriggerStay(Collider& other) { Consider(other); }

void PlayerAutoTarget::Update() {
    if (GameObject* marker = transTargetShadow.get(); marker && marker->activeSelf()) {
        rotation.y += kMarkerSpin * world().time().deltaTime;
        marker->transform().SetEulerAngles(rotation);
    }
    PlayerManager* t = target.get();
    // The Ref tests false once its object is gone, and returning here keeps the null t from being
    // used below.
    if (!target) {
        target = Ref<PlayerManager>();
        return;
    }
    if (!t->gameObject().activeInHierarchy()) {
        target = Ref<PlayerManager>();
        return;
    }
    // A target at exactly 7 units is kept; only a greater distance drops it.
    if (GetTargetDistance() > RADIUS) DisposeTarget();
}

}  // namespace kestrel
