/*
 * Selects bullSkillData as this controller's record; the config keeps ownership.
 */
#include "bots/AIBullController.h"

#include "data/PrivateSkillsConfig.h"

namespace kestrel {

const BasePrivateSkillData* AIBullController::Record(const PrivateSkillsConfig& skills) const { return skills.bullSkillData.get(); }

}  // namespace kestrel
