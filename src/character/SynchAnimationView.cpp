/*
 * Copies animator values into one record on the writing side and from that record onto the
 * animator on the reading side. The movement stance travels as an id, which the reader turns into
 * a trigger name.
 */
#include "character/SynchAnimationView.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/net/NetworkStream.h"

namespace kestrel {

std::string SynchAnimationView::GetTriggerMoveParam(std::int32_t id) {
    switch (id) {
        case 0: return "state_default_skill";
        case 1: return "state_bomb";
        case 2: return "state_shortgun";
        case 3: return "state_longGun";
        default: return {};
    }
}

std::string SynchAnimationView::GetTriggerAttackParam(std::int32_t id) {
    switch (id) {
        case 0: return "attack_default_skill";
        case 1: return "attack_bomb";
        case 2: return "attack_shortgun";
        case 3: return "attack_longGun";
        default: return {};
    }
}

Animator* SynchAnimationView::GetAnimator() {
    // Searched again whenever the Ref is empty, so an animator that appears after Awake is still
    // found.
    if (!animator) {
        if (Animator* found = gameObject().GetComponentInChildren<Animator>(true)) animator = Ref<Animator>(found);
    }
    return animator.get();
}

void SynchAnimationView::Awake() { GetAnimator(); }

void SynchAnimationView::OnSerializeWrite(NetworkStream& stream) {
    // Without an animator the record keeps its last values and is still sent.
    if (Animator* a = GetAnimator()) {
        animationData.speedMove = a->GetFloat("speed_move");
        animationData.velocityX = a->GetFloat("Velocity_X");
        animationData.velocityY = a->GetFloat("Velocity_Y");
        animationData.attackVelocity = a->GetFloat("attacking_velocity");
    }
    animationData.triggerMoverment = moveTriggerId;
    animationData.triggerAttack = attackTriggerId;
    stream.SendNext(animationData);
}

void SynchAnimationView::OnSerializeRead(NetworkStream& stream) {
    // Received into a local first, so a failed read leaves the last record and the animator
    // untouched.
    NetAnimationData data;
    if (!stream.ReceiveNext(data)) return;
    animationData = data;
    Animator* a = GetAnimator();
    if (!a) return;
    a->SetFloat("attacking_velocity", data.attackVelocity);
    a->SetFloat("speed_move", data.speedMove);
    a->SetFloat("Velocity_X", data.velocityX);
    a->SetFloat("Velocity_Y", data.velocityY);
    // Fires on a change only: going from 0 to 2 sets state_shortgun once, and further records with
    // 2 set nothing.
    if (data.triggerMoverment != moveTriggerId) {
        std::string trigger = GetTriggerMoveParam(data.triggerMoverment);
        if (!trigger.empty()) a->SetTrigger(trigger);
        // Stored even when the id has no trigger name, so an unknown id is looked up once and not
        // with each record.
        moveTriggerId = data.triggerMoverment;
    }
}

}  // namespace kestrel
