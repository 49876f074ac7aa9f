/*
 * Selects cocoSkillData as this controller's record; the config keeps ownership.
 */
#include "bots/AICoCoController.h"

#include "data/PrivateSkillsConfig.h"

namespace kestrel {

const BasePrivateSkillData* AICoCoController::Record(const PrivateSkillsConfig& skills) const { return skills.cocoSkillData.get(); }

}  // namespace kestrel
