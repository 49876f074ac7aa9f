/*
 * Picks the long smash record; the base controller does the rest.
 */
#include "bots/AISmashLongController.h"

#include "data/PrivateSkillsConfig.h"

namespace kestrel {

const BasePrivateSkillData* AISmashLongController::Record(const PrivateSkillsConfig& skills) const { return skills.smashLongSkillData.get(); }

}  // namespace kestrel
