/*
 * Gives CastSkillHandler the start, origin and effect of a smash that ignores the aim and takes
 * its size from the record's radius.
 */
#include "combat/SmashSkillHandler.h"

#include "combat/CombatLinks.h"
#include "combat/SmashItemAffect.h"
#include "foundation/ObjectPools.h"

namespace kestrel {

SmashSkillHandler::SmashSkillHandler() {
    audioType = AudioType::smash;
    hasSound = true;
    isUseDirectInput = false;
}

void SmashSkillHandler::BeginCast(glm::vec2 direction) {
    // Names BasePrivateSkill outright, so the call runs that class's version and not an override.
    BasePrivateSkill::ActiveSkill(direction);
}

glm::vec3 SmashSkillHandler::CastOrigin() const {
    // Needs playerMgr to be set: there is no null check here.
    return playerMgr->GetPosition();
}

void SmashSkillHandler::OnRemoteAffect() {
    CombatLinks::Of(world()).OnVibrate.Invoke();
}

void SmashSkillHandler::CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2) {
    ObjectPools* pools = ObjectPools::Of(world());
    GameObject* object = pools ? pools->SpawnObject(TemplateType::affect_smash_item, position) : nullptr;
    SmashItemAffect* affect = object ? object->GetComponent<SmashItemAffect>() : nullptr;
    if (!affect) return;
    // Whole points only: a fraction of a point is dropped.
    const auto damage = static_cast<std::int16_t>(skillData ? skillData->damage : 0.0f);
    // A missing record gives radius 0 and damage 0, so the ring is scaled to nothing.
    affect->InitiateStats(casterId, skillData ? skillData->radius : 0.0f, damage);
}

void SmashSkillHandler::GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                                             float& spreadAngle) const {
    rangeType = skillData ? skillData->rangeType : UIRangeType::none;
    // Range stays 0 because the smash is centred on the hero; the radius alone describes its area.
    range = 0;
    radius = skillData ? skillData->radius : 0.0f;
    spreadAngle = 0;
}

}  // namespace kestrel
