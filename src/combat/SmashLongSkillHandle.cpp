#include "combat/SmashLongSkillHandle.h"

#include "combat/CombatLinks.h"
#include "combat/CombatRpc.h"
#include "combat/SmashLongItemAffect.h"
#include "foundation/ObjectPools.h"
#include "platform/net/RpcRegistry.h"

namespace kestrel {

void SmashLongSkillHandle::RegisterRpcs(RpcRegistry& rpcs) {
    rpcs.Register("ActiveSmashLongSkillRPC", &SmashLongSkillHandle::ActiveSmashLongSkillRPC);
    rpcs.Register("CreateAffectSmashLongRPC", &SmashLongSkillHandle::CreateAffectSmashLongRPC);
}

SmashLongSkillHandle::SmashLongSkillHandle() {
    audioType = AudioType::smash_long;
    hasSound = true;
}

void SmashLongSkillHandle::Awake() { CombatRpc::Attach(this); }

void SmashLongSkillHandle::ActiveSkill(glm::vec2 direction) {
    if (!playerMgr || !IsMineView()) return;
    BasePrivateSkill::ActiveSkill(direction);
    glm::vec3 position = playerMgr->GetPosition();
    glm::vec2 aim = FaceOrFacing(direction);
    View()->RPC("ActiveSmashLongSkillRPC", ReceiverGroup::Others, aim);
    Ref<SmashLongSkillHandle> self(this);
    Animate([self, position, aim] {
        if (!self) return;
        std::int16_t id = self->OwnId();
        self->CreateAffect(id, position, aim);
        if (NetworkView* view = self->View()) {
            view->RPC("CreateAffectSmashLongRPC", ReceiverGroup::Others,
                      NetSkillData{id, position.x, position.y, position.z, aim.x, aim.y});
        }
    });
}

void SmashLongSkillHandle::ActiveSmashLongSkillRPC(glm::vec2 direction) {
    if (!playerMgr) return;
    FaceOrFacing(direction);
    Animate(nullptr);
}

void SmashLongSkillHandle::CreateAffectSmashLongRPC(NetSkillData data) {
    CreateAffect(data.playerId, data.GetPosition(), data.GetDirection2D());
    CombatLinks::Of(world()).OnVibrate.Invoke();
}

void SmashLongSkillHandle::CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::instance();
    GameObject* object = pools ? pools->SpawnObject(TemplateType::affect_smash_long_item, position) : nullptr;
    SmashLongItemAffect* affect = object ? object->GetComponent<SmashLongItemAffect>() : nullptr;
    if (!affect) return;
    const float width = skillData ? skillData->width : 0.0f;
    // Whole points only: a fraction of a point is dropped.
    const auto damage = static_cast<std::int16_t>(skillData ? skillData->damage : 0.0f);
    const float range = skillData ? skillData->range : 0.0f;
    affect->InitiateStats(casterId, width, damage, range, glm::vec3(direction.x, 0.0f, direction.y));
}

void SmashLongSkillHandle::GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                                float& spreadAngle) const {
    rangeType = skillData ? skillData->rangeType : UIRangeType::direct;
    range = skillData ? skillData->range : 0.0f;
    radius = skillData ? skillData->width : 0.0f;
    spreadAngle = 0;
}

}  // namespace kestrel
