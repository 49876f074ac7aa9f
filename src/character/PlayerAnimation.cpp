/*
 * Feeds movement and attacks into the animator and tells the manager when an attack is over.
 * Moverment stores the walking class, and FixedUpdate eases it into the blend parameters on the
 * owner's copy. OnUseSkill pulls the attack trigger and starts two routines: one marks the attack
 * as in use once its transition is done, the other runs the fire callback after the configured
 * delay. From then on FixedUpdate watches the skill layer, and leaving the attack's state ends the
 * attack. The animator is looked up on demand, and its absence is tolerated.
 */
#include "character/PlayerAnimation.h"

#include "character/PlayerManager.h"
#include "character/SynchAnimationView.h"
#include "foundation/EnumNames.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/realtime/NetworkView.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

constexpr float kRadToDeg = 57.29578f;

// The angle in degrees that turns `from` onto `to`, positive counter-clockwise.
float SignedAngle(glm::vec2 from, glm::vec2 to) {
    // atan2 covers the full circle and keeps the sign: from (0, 1) to (1, 0) the cross is -1 and
    // the dot 0, which gives -90.
    float cross = from.x * to.y - from.y * to.x;
    float dot = from.x * to.x + from.y * to.y;
    return std::atan2(cross, dot) * kRadToDeg;
}

}  // namespace

std::string PlayerAnimation::GetSkillParameter(CommonSkillType type) {
    return "attack_" + ToString(type);
}
std::string PlayerAnimation::GetStateParameter(CommonSkillType type) {
    return "state_" + ToString(type);
}

glm::vec2 PlayerAnimation::WalkingClass(glm::vec2 direction, glm::vec2 facing) {
    // Normalizing a zero vector would divide by zero, so standing still is answered first.
    if (glm::length(direction) <= 0 || glm::length(facing) <= 0) return glm::vec2(0.0f);
    float a = SignedAngle(glm::normalize(direction), glm::normalize(facing));
    // The remainder folds the backward range onto small values: 170 degrees leaves 20, below 50,
    // and as the angle itself is not below 50 the class is backward. At 90 the remainder stays 90
    // and the sign picks the side, so moving along (1, 0) while facing (0, 1) gives (1, 0).
    float m = std::fmod(std::fabs(a), 150.0f);
    if (m < 50) return std::fabs(a) < 50 ? glm::vec2(0, 1) : glm::vec2(0, -1);
    return glm::vec2(a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f), 0);
}

Animator* PlayerAnimation::GetAnimator() {
    if (!animator) {
        if (Animator* found = gameObject().GetComponentInChildren<Animator>(true))
            animator = Ref<Animator>(found);
    }
    return animator.get();
}

void PlayerAnimation::Awake() {
    dicAttackAnim.clear();
    // emplace keeps the first entry of a skill type; later ones with the same type are ignored.
    for (const AttackAnimParam& p : skillsAttackAnim) dicAttackAnim.emplace(p.skillType, p);
}

void PlayerAnimation::SetTrigger(const std::string& name) {
    if (Animator* a = GetAnimator()) a->SetTrigger(name);
}

void PlayerAnimation::OnInitiate(PlayerManager& manager) {
    if (isInitiate) return;
    BasePlayerComponent::OnInitiate(manager);
    GetAnimator();
    // Repeats the fill from Awake for a list assigned after that ran; the hero builder sets
    // skillsAttackAnim only after adding this component.
    if (dicAttackAnim.empty()) {
        for (const AttackAnimParam& p : skillsAttackAnim) dicAttackAnim.emplace(p.skillType, p);
    }
    if (!synchAnimationView) {
        if (auto* sync = manager.GetPlayerComponent<SynchAnimationView>())
            synchAnimationView = Ref<SynchAnimationView>(sync);
    }
    // lastSkillActived starts as bomb, so this first change differs from it and the stance trigger
    // really is sent.
    ChangeBehaviour(CommonSkillType::default_skill);
    NetworkView* view = manager.NetView();
    isMine = view && view->isMine();
    isInitiate = true;
}

void PlayerAnimation::OnOwnerChanged(PlayerManager& manager) {
    NetworkView* view = manager.NetView();
    isMine = view && view->isMine();
}

void PlayerAnimation::Moverment(glm::vec2 direction) {
    moverment = glm::length(direction) > 0 ? glm::normalize(direction) : glm::vec2(0.0f);
    tempVelo = glm::vec2(0.0f);
    PlayerManager* manager = PlayerMgr();
    if (manager && moverment != glm::vec2(0.0f)) tempVelo = WalkingClass(moverment, manager->GetForward2D());
    // The last walking direction is kept on stopping, so the blend holds its pose direction while
    // speed_move fades out.
    if (tempVelo != glm::vec2(0.0f)) velocity = tempVelo;
}

void PlayerAnimation::FixedUpdate() {
    if (!isInitiate) return;
    if (isMine) UpdateSpeedMove(world().time().fixedDeltaTime);
    if (isUsingSkill) UpdateSkillEnd();
}

void PlayerAnimation::UpdateSpeedMove(float dt) {
    float target = glm::dot(tempVelo, tempVelo);
    // Covers a share of the remaining gap each step: at 0.02 seconds the share is 0.3, so 5 falls
    // to 3.5 on the way to 0. The clamp prevents overshoot when a step is longer than 1/15 second.
    speedMove += (target - speedMove) * std::clamp(dt * SPEED_MOVE_LERP, 0.0f, 1.0f);
    Animator* a = GetAnimator();
    if (!a) return;
    a->SetFloat("speed_move", speedMove);
    a->SetFloat("Velocity_X", velocity.x);
    a->SetFloat("Velocity_Y", velocity.y);
}

void PlayerAnimation::UpdateSkillEnd() {
    Animator* a = GetAnimator();
    if (!a) return;
    float attacking = 0;
    if (isMine)
        attacking = moverment != glm::vec2(0.0f) ? 1.0f : 0.0f;
    else if (SynchAnimationView* sync = synchAnimationView.get())
        attacking = sync->AnimationData().attackVelocity;
    a->SetFloat("attacking_velocity", attacking);
    // isUsingSkill is set only after the transition into the attack, so a state not yet entered is
    // not mistaken for a finished one. The fields are cleared before OnSkillEnd so that a skill
    // started from there is not wiped afterwards.
    if (!currBTSkillUsing.empty() && !a->IsName(SKILL_LAYER, currBTSkillUsing)) {
        isUsingSkill = false;
        currBTSkillUsing.clear();
        if (PlayerManager* manager = PlayerMgr()) manager->OnSkillEnd();
    }
}

void PlayerAnimation::ChangeBehaviour(CommonSkillType type) {
    if (type == lastSkillActived) return;
    lastSkillActived = type;
    SetTrigger(GetStateParameter(type));
}

void PlayerAnimation::PrepareSkill(CommonSkillType type) {
    ChangeBehaviour(type);
}

// The attack is "in use" once its state has been entered: after this frame's animator
// update, when the skill layer has finished its transition. Routines stop with this part,
// so they may use `this`.
Routine PlayerAnimation::WatchSkill() {
    co_await EndOfFrame{};
    co_await Until([this] {
        Animator* a = animator.get();
        // A vanished animator also ends the wait, as there is no transition left to wait for.
        return !a || !a->IsInTransition(SKILL_LAYER);
    });
    isUsingSkill = true;
}

Routine PlayerAnimation::FireAfter(float delay) {
    co_await WaitSeconds(delay);
    if (OnWeaponActivedEvent) {
        // Runs a copy, because the callback may lead to OnUseSkill, which replaces the stored
        // function while it would still be executing.
        auto fire = OnWeaponActivedEvent;
        fire();
    }
}

void PlayerAnimation::OnUseSkill(CommonSkillType type, std::function<void()> fire) {
    OnWeaponActivedEvent = std::move(fire);
    SetTrigger(GetSkillParameter(type));
    auto entry = dicAttackAnim.find(type);
    if (entry != dicAttackAnim.end()) {
        StartRoutine(WatchSkill());
        StartRoutine(FireAfter(entry->second.timeDelay));
        currBTSkillUsing = std::string(MemberName(entry->second.blendTree));
        return;
    }
    Log::Error("Missing attack animation settings of {0}", ToString(type));
    // Without settings the attack still fires, after the fixed 0.2 seconds.
    StartRoutine(WatchSkill());
    StartRoutine(FireAfter(kMissingAttackDelay));
    ChangeBehaviour(type);
}

void PlayerAnimation::OnCancleSkillAnimation() {
    if (!isUsingSkill) return;
    // Clearing the flag here keeps the next FixedUpdate from reporting the same end a second time.
    isUsingSkill = false;
    currBTSkillUsing.clear();
    SetTrigger("cancle_skill");
    if (PlayerManager* manager = PlayerMgr()) manager->OnSkillEnd();
}

void PlayerAnimation::PlayAnimSkillFromRPC(CommonSkillType type) {
    // Shows the stance and attack only: no routine starts, so nothing is fired from here.
    ChangeBehaviour(type);
    SetTrigger(GetSkillParameter(type));
}

void PlayerAnimation::Stuned() {
    SetDisable(true);
}

void PlayerAnimation::SetDisable(bool disable) {
    if (Animator* a = GetAnimator()) a->SetEnabled(!disable);
}

void PlayerAnimation::Victory() {
    SetTrigger("victory");
}

void PlayerAnimation::Hit() {
    Animator* a = GetAnimator();
    // A controller without this parameter simply shows no flinch.
    if (a && a->HasParameter("hit")) a->SetTrigger("hit");
}

void PlayerAnimation::Die() {
    Animator* a = GetAnimator();
    if (a && a->HasParameter("die")) a->SetTrigger("die");
}

}  // namespace kestrel
