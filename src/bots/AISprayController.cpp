/*
 * Picks the spray record and leaves timing and targeting to the base.
 */
#include "bots/AISprayController.h"

#include "data/PrivateSkillsConfig.h"

namespace kestrel {

const BasePrivateSkillData* AISprayController::Record(const PrivateSkillsConfig& skills) const { return skills.spraySkillData.get(); }

}  // namespace kestrel
