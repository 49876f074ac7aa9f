/*
 * Supplies the long smash's parts to CastSkillHandler: how the cast begins, where it starts and
 * the pooled effect it leaves. CreateAffect takes width, damage and range from skillData and hands
 * them to SmashLongItemAffect, which times itself from then on. GetPrivateSkillStats reports the
 * same width and range for aiming.
 */
#include "combat/SmashLongSkillHandle.h"

#include "combat/CombatLinks.h"
#include "combat/SmashLongItemAffect.h"
#include "foundation/ObjectPools.h"

namespace kestrel {

SmashLongSkillHandle::SmashLongSkillHandle() {
    audioType = AudioType::smash_long;
    hasSound = true;
}

void SmashLongSkillHandle::BeginCast(glm::vec2 direction) {
    // The qualified name calls the base version directly, without virtual dispatch to an override.
    BasePrivateSkill::ActiveSkill(direction);
}

// playerMgr is used unchecked, so it must be set before a cast.
glm::vec3 SmashLongSkillHandle::CastOrigin() const {
    return playerMgr->GetPosition();
}

void SmashLongSkillHandle::OnRemoteAffect() {
    CombatLinks::Of(world()).OnVibrate.Invoke();
}

void SmashLongSkillHandle::CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::Of(world());
    GameObject* object = pools ? pools->SpawnObject(TemplateType::affect_smash_long_item, position) : nullptr;
    SmashLongItemAffect* affect = object ? object->GetComponent<SmashLongItemAffect>() : nullptr;
    if (!affect) return;
    const float width = skillData ? skillData->width : 0.0f;
    // Whole points only: a fraction of a point is dropped.
    const auto damage = static_cast<std::int16_t>(skillData ? skillData->damage : 0.0f);
    const float range = skillData ? skillData->range : 0.0f;
    // The 2-D aim lies on the ground: its y becomes world z.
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
