#include "combat/CocoSkillHandle.h"

#include "combat/CocoItemAffect.h"
#include "combat/CombatRpc.h"
#include "foundation/ObjectPools.h"
#include "platform/net/RpcRegistry.h"

namespace kestrel {

void CocoSkillHandle::RegisterRpcs(RpcRegistry& rpcs) {
    rpcs.Register("ActiveCoCoSkillRPC", &CocoSkillHandle::ActiveCoCoSkillRPC);
    rpcs.Register("CreateCopoAffectRPC", &CocoSkillHandle::CreateCopoAffectRPC);
}

CocoSkillHandle::CocoSkillHandle() { audioType = AudioType::copo; }

void CocoSkillHandle::Awake() { CombatRpc::Attach(this); }

void CocoSkillHandle::ActiveSkill(glm::vec2 direction) {
    if (!playerMgr || !IsMineView()) return;
    glm::vec3 position = Position(posSpawnAffect, *this);
    glm::vec2 aim = FaceOrFacing(direction);
    View()->RPC("ActiveCoCoSkillRPC", ReceiverGroup::Others, aim);
    Ref<CocoSkillHandle> self(this);
    Animate([self, position, aim] {
        if (!self) return;
        std::int16_t id = self->OwnId();
        self->CreateAffect(id, position, aim);
        if (NetworkView* view = self->View()) {
            view->RPC("CreateCopoAffectRPC", ReceiverGroup::Others,
                      NetSkillData{id, position.x, position.y, position.z, aim.x, aim.y});
        }
    });
}

void CocoSkillHandle::ActiveCoCoSkillRPC(glm::vec2 direction) {
    if (!playerMgr) return;
    FaceOrFacing(direction);
    Animate(nullptr);
}

void CocoSkillHandle::CreateCopoAffectRPC(NetSkillData data) {
    CreateAffect(data.playerId, data.GetPosition(), data.GetDirection2D());
}

void CocoSkillHandle::CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::instance();
    GameObject* object = pools ? pools->SpawnObject(TemplateType::affect_co_co_item, position) : nullptr;
    CocoItemAffect* affect = object ? object->GetComponent<CocoItemAffect>() : nullptr;
    if (!affect) return;
    affect->Initiate(casterId, skillData ? static_cast<std::int16_t>(skillData->damage) : 0,
                     glm::vec3(direction.x, 0.0f, direction.y));
}

void CocoSkillHandle::GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                           float& spreadAngle) const {
    rangeType = skillData ? skillData->rangeType : UIRangeType::angle;
    range = skillData ? skillData->range : 0.0f;
    radius = 0;
    spreadAngle = skillData ? static_cast<float>(skillData->spreadAngle) : 0.0f;
}

}  // namespace kestrel
