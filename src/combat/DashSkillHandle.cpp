#include "combat/DashSkillHandle.h"

#include "combat/CombatRpc.h"
#include "foundation/LayerNames.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/net/RpcRegistry.h"
#include "platform/physics/PhysicsWorld.h"

#include <fmt/format.h>

namespace kestrel {

void DashSkillHandle::RegisterRpcs(RpcRegistry& rpcs) { rpcs.Register("ActiveSkillPRC", &DashSkillHandle::ActiveSkillPRC); }

DashSkillHandle::DashSkillHandle() {
    audioType = AudioType::dash;
    hasSound = true;
}

void DashSkillHandle::Awake() { CombatRpc::Attach(this); }

void DashSkillHandle::ActiveSkill(glm::vec2 direction) {
    Log::Info("Active dash skill with direct:{0}", fmt::format("({0}, {1})", direction.x, direction.y));
    if (!skillIsActive || !playerMgr || !IsMineView()) return;
    glm::vec3 p = transform().position();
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
    moveFwd = data.GetDirection3D();
    owner->SetTimeScaleMoverment(0);
    isDashing = true;
    timeMoving = skillData && speedMove > 0 ? skillData->range / speedMove : 0;
    if (GameObject* fx = objEffect.get()) fx->SetActive(true);
    Animate(nullptr);
    PlaySound();
}

void DashSkillHandle::Update() {
    PlayerManager* owner = playerMgr.get();
    if (!owner || !isDashing || timeMoving <= 0) return;
    const float dt = world().time().deltaTime;
    timeMoving -= dt;
    if (timeMoving > 0) {
        glm::vec3 p = owner->GetPosition();
        moveTo = p + moveFwd * speedMove * dt;
        owner->SetPosition(moveTo.x, moveTo.z);
        if (owner->TimeScale() <= 0) FinishSkill();
    } else {
        FinishSkill();
    }
}

void DashSkillHandle::FixedUpdate() {
    PlayerManager* owner = playerMgr.get();
    if (!owner || timeMoving <= 0) return;
    glm::vec3 p = owner->GetPosition();
    auto hit = PhysicsWorld::Of(world()).Raycast({p.x, kProbeHeight, p.z}, moveFwd, kWallProbe,
                                                 Layers::Mask({LayerNames::STATIC_OBJECT}), false);
    if (hit) FinishSkill();
}

void DashSkillHandle::FinishSkill() {
    isDashing = false;
    timeMoving = 0;
    ResumeWalking();
    if (GameObject* fx = objEffect.get()) fx->SetActive(false);
}

void DashSkillHandle::CancleSkill() { StopAllRoutines(); }

void DashSkillHandle::GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                           float& spreadAngle) const {
    rangeType = skillData ? skillData->rangeType : UIRangeType::direct;
    range = skillData ? skillData->range : 0.0f;
    radius = 0;
    spreadAngle = 0;
}

}  // namespace kestrel
