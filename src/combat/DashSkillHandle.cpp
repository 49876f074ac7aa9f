/*
 * Runs the dash on each client from the same start: ActiveSkill sends position and facing to the
 * others, then feeds the same data to ActiveSkillPRC locally. The run begins at once, not at a
 * moment of the animation as the charge does. Update moves the hero and FixedUpdate probes for
 * walls, and both end the dash through FinishSkill.
 */
#include "combat/DashSkillHandle.h"

#include "combat/CombatRpc.h"
#include "platform/core/World.h"
#include "platform/net/RpcRegistry.h"

#include <fmt/format.h>

namespace kestrel {

void DashSkillHandle::RegisterRpcs(RpcRegistry& rpcs) {
    rpcs.Register("ActiveSkillPRC", &DashSkillHandle::ActiveSkillPRC);
}

DashSkillHandle::DashSkillHandle() {
    audioType = AudioType::dash;
    hasSound = true;
}

void DashSkillHandle::Awake() {
    CombatRpc::Attach(this);
}

void DashSkillHandle::ActiveSkill(glm::vec2 direction) {
    Log::Info("Active dash skill with direct:{0}", fmt::format("({0}, {1})", direction.x, direction.y));
    if (!skillIsActive || !playerMgr || !IsMineView()) return;
    glm::vec3 p = transform().position();
    // The dash follows the hero's facing; `direction` is only logged.
    glm::vec2 f = playerMgr->GetForward2D();
    NetSkillData2 data{p.x, p.z, f.x, f.y};
    View()->RPC("ActiveSkillPRC", ReceiverGroup::Others, data);
    ActiveSkillPRC(data);
}

void DashSkillHandle::ActiveSkillPRC(NetSkillData2 data) {
    PlayerManager* owner = playerMgr.get();
    if (!owner) return;
    owner->FollowDirection(data.GetDirection2D());
    owner->SetPosition(data.xPosition, data.zPosition);
    owner->SetTimeScaleMoverment(0);
    isDashing = true;
    // The time is distance over speed: a range of 4 at speed 5 lasts 0.8 s. The speed test keeps
    // the division from dividing by zero.
    charge.Start(data.GetDirection3D(), speedMove,
                 skillData && speedMove > 0 ? skillData->range / speedMove : 0);
    if (GameObject* fx = objEffect.get()) fx->SetActive(true);
    Animate(nullptr);
    PlaySound();
}

void DashSkillHandle::Update() {
    PlayerManager* owner = playerMgr.get();
    if (!owner || !isDashing || !charge.Running()) return;
    // Advance is asked first, so a stun ends the dash after this frame's step, not before it.
    if (!charge.Advance(*owner, world().time().deltaTime) || owner->TimeScale() <= 0) FinishSkill();
}

void DashSkillHandle::FixedUpdate() {
    PlayerManager* owner = playerMgr.get();
    if (owner && charge.Running() && charge.WallAhead(world(), *owner)) FinishSkill();
}

void DashSkillHandle::FinishSkill() {
    isDashing = false;
    // Clears the time left as well as the flag, since FixedUpdate looks only at Running().
    charge.Stop();
    ResumeWalking();
    if (GameObject* fx = objEffect.get()) fx->SetActive(false);
}

void DashSkillHandle::CancleSkill() {
    StopAllRoutines();
}

void DashSkillHandle::GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                           float& spreadAngle) const {
    rangeType = skillData ? skillData->rangeType : UIRangeType::direct;
    range = skillData ? skillData->range : 0.0f;
    radius = 0;
    spreadAngle = 0;
}

}  // namespace kestrel
