#include "combat/SpraySkillHandle.h"

#include "combat/CombatRpc.h"
#include "combat/SprayItemAffect.h"
#include "foundation/ObjectPools.h"
#include "platform/net/RpcRegistry.h"

namespace kestrel {

void SpraySkillHandle::RegisterRpcs(RpcRegistry& rpcs) {
    rpcs.Register("ActiveSpraySkillRPC", &SpraySkillHandle::ActiveSpraySkillRPC);
    rpcs.Register("CreateAffectSprayRPC", &SpraySkillHandle::CreateAffectSprayRPC);
}

SpraySkillHandle::SpraySkillHandle() = default;

void SpraySkillHandle::Awake() { CombatRpc::Attach(this); }

void SpraySkillHandle::ActiveSkill(glm::vec2 direction) {
    if (!playerMgr || !IsMineView()) return;
    glm::vec3 position = Position(sprayPosition, *this);
    glm::vec2 aim = FaceOrFacing(direction);
    View()->RPC("ActiveSpraySkillRPC", ReceiverGroup::Others, aim);
    Ref<SpraySkillHandle> self(this);
    Animate([self, position, aim] {
        if (!self) return;
        std::int16_t id = self->OwnId();
        self->CreateAffect(id, position, aim);
        if (NetworkView* view = self->View()) {
            view->RPC("CreateAffectSprayRPC", ReceiverGroup::Others,
                      NetSkillData{id, position.x, position.y, position.z, aim.x, aim.y});
        }
    });
}

void SpraySkillHandle::ActiveSpraySkillRPC(glm::vec2 direction) {
    if (!playerMgr) return;
    FaceOrFacing(direction);
    Animate(nullptr);
}

void SpraySkillHandle::CreateAffectSprayRPC(NetSkillData data) {
    CreateAffect(data.playerId, data.GetPosition(), data.GetDirection2D());
}

void SpraySkillHandle::CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::instance();
    GameObject* object = pools ? pools->SpawnObject(TemplateType::affect_spray_item, position) : nullptr;
    SprayItemAffect* affect = object ? object->GetComponent<SprayItemAffect>() : nullptr;
    if (!affect) return;
    affect->Initiate(casterId, skillData ? skillData->duration : 0.0f, glm::vec3(direction.x, 0.0f, direction.y));
}

void SpraySkillHandle::GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                            float& spreadAngle) const {
    rangeType = skillData ? skillData->rangeType : UIRangeType::angle;
    range = skillData ? skillData->range : 0.0f;
    radius = 0;
    spreadAngle = 60;
}

}  // namespace kestrel
