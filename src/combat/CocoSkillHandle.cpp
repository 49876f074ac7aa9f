/*
 * Supplies the effect for the cast flow of CastSkillHandler: the owner calls CreateAffect at the
 * fire moment and the others call it on the create call, so each client spawns its own copy.
 */
#include "combat/CocoSkillHandle.h"

#include "combat/CocoItemAffect.h"
#include "foundation/ObjectPools.h"

namespace kestrel {

CocoSkillHandle::CocoSkillHandle() {
    audioType = AudioType::copo;
}

void CocoSkillHandle::CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::Of(world());
    GameObject* object = pools ? pools->SpawnObject(TemplateType::affect_co_co_item, position) : nullptr;
    CocoItemAffect* affect = object ? object->GetComponent<CocoItemAffect>() : nullptr;
    if (!affect) return;
    // The damage comes from this client's own record, not from the call, and is 0 without a
    // record.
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
