/*
 * Runs the charge on each client: the owner's ActiveSkill and the remote call both end in DoBull,
 * which freezes the hero, starts the hit area and leaves the run itself to a callback from the
 * animation. Update then moves the hero frame by frame while FixedUpdate probes for walls, and
 * either may end the run through FinishSkill. Aim has to come before Begin, because Begin reuses
 * the stored direction.
 */
#include "combat/BullSkillHandle.h"

#include "combat/CombatRpc.h"
#include "platform/core/World.h"
#include "platform/net/RpcRegistry.h"

namespace kestrel {

void BullSkillHandle::RegisterRpcs(RpcRegistry& rpcs) {
    rpcs.Register("ActiveBullSkillRPC", &BullSkillHandle::ActiveBullSkillRPC);
}

BullSkillHandle::BullSkillHandle() {
    audioType = AudioType::bull;
    hasSound = true;
}

void BullSkillHandle::Awake() {
    CombatRpc::Attach(this);
    playerTransform = gameObject().ref();
    // A reference set beforehand is kept. Otherwise the search relies on the child being there
    // already, which is why CombatParts builds it before adding this handler.
    if (!affectMgr) {
        if (auto* affect = gameObject().GetComponentInChildren<BullItemAffect>(true))
            affectMgr = Ref<BullItemAffect>(affect);
    }
    if (BullItemAffect* affect = affectMgr.get()) affect->gameObject().SetActive(false);
}

void BullSkillHandle::OnInitiate(PlayerManager& owner) {
    BasePrivateSkill::OnInitiate(owner);
    if (BullItemAffect* affect = affectMgr.get()) {
        affect->masterId = static_cast<std::int16_t>(owner.PlayerId);
        affect->damage = skillData ? static_cast<std::int16_t>(skillData->damage) : 0;
        affect->range = skillData ? skillData->range : 0.0f;
    }
}

void BullSkillHandle::ActiveSkill(glm::vec2 direction) {
    if (!playerMgr || !IsMineView()) return;
    BasePrivateSkill::ActiveSkill(direction);
    glm::vec3 p = transform().position();
    // The run follows the hero's facing, read after the base call, and not the `direction`
    // argument. Its y becomes world z, so (0, 1) turns into (0, 0, 1).
    glm::vec2 f = playerMgr->GetForward2D();
    DoBull(glm::vec3(f.x, 0.0f, f.y));
    View()->RPC("ActiveBullSkillRPC", ReceiverGroup::Others, NetSkillData2{p.x, p.z, f.x, f.y});
}

void BullSkillHandle::ActiveBullSkillRPC(NetSkillData2 data) {
    PlayerManager* owner = playerMgr.get();
    if (!owner) return;
    // Each client computes the path alone, so the hero is first put on the sender's start and
    // facing.
    owner->SetPosition(data.xPosition, data.zPosition);
    owner->FollowDirection(data.GetDirection2D());
    DoBull(data.GetDirection3D());
}

void BullSkillHandle::DoBull(glm::vec3 direction) {
    PlayerManager* owner = playerMgr.get();
    if (!owner) return;
    PlaySound();
    owner->SetTimeScaleMoverment(0);
    owner->SetLockRotation(true);
    if (BullItemAffect* affect = affectMgr.get()) affect->Begin();
    charge.Aim(direction);
    Ref<BullSkillHandle> self(this);
    Animate([self] {
        if (!self) return;
        // Speed is range over time: a range of 4 in 0.4 s gives 10 units per second.
        self->charge.Begin(self->skillData ? self->skillData->range / BULL_TIMES : 0.0f, BULL_TIMES);
    });
}

void BullSkillHandle::Update() {
    PlayerManager* owner = playerMgr.get();
    if (!owner || !charge.Running()) return;
    if (!charge.Advance(*owner, world().time().deltaTime)) {
        FinishSkill();
        return;
    }
    // Set again on each frame of the run, so a change made elsewhere does not last through it.
    owner->SetTimeScaleMoverment(0);
    owner->SetLockRotation(true);
    if (owner->TimeScale() <= 0) FinishSkill();
}

void BullSkillHandle::FixedUpdate() {
    PlayerManager* owner = playerMgr.get();
    if (!owner || !charge.Running() || !charge.WallAhead(world(), *owner)) return;
    // Only a wall cancels the animation here; running out of time or a stun goes straight to
    // FinishSkill.
    if (PlayerAnimation* a = owner->AnimationMgr()) a->OnCancleSkillAnimation();
    FinishSkill();
}

void BullSkillHandle::FinishSkill() {
    // Zeroes the time left, so Update and FixedUpdate return early until the next Begin.
    charge.Stop();
    ResumeWalking();
    if (PlayerManager* owner = playerMgr.get()) owner->SetLockRotation(false);
    if (BullItemAffect* affect = affectMgr.get()) affect->FinishCharge();
}

void BullSkillHandle::GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                           float& spreadAngle) const {
    rangeType = skillData ? skillData->rangeType : UIRangeType::direct;
    range = skillData ? skillData->range : 0.0f;
    radius = 0;
    spreadAngle = 0;
}

}  // namespace kestrel
