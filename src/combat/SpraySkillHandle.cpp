/*
 * Spawns a pooled spray along the aim, hands it the stun time, and describes the cone for aiming.
 */
#include "combat/SpraySkillHandle.h"

#include "combat/SprayItemAffect.h"
#include "foundation/ObjectPools.h"

namespace kestrel {

void SpraySkillHandle::CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::Of(world());
    GameObject* object = pools ? pools->SpawnObject(TemplateType::affect_spray_item, position) : nullptr;
    SprayItemAffect* affect = object ? object->GetComponent<SprayItemAffect>() : nullptr;
    if (!affect) return;
    // Without a record the stun time is 0; the aim's y becomes world z.
    affect->Initiate(casterId, skillData ? skillData->duration : 0.0f,
                     glm::vec3(direction.x, 0.0f, direction.y));
}

void SpraySkillHandle::GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                            float& spreadAngle) const {
    rangeType = skillData ? skillData->rangeType : UIRangeType::angle;
    range = skillData ? skillData->range : 0.0f;
    radius = 0;
    // This angle describes the aim shape alone: CreateAffect passes no angle or range to the
    // spray.
    spreadAngle = 60;
}

}  // namespace kestrel
