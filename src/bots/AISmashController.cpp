/*
 * Picks the smash record; the firing itself is the base controller's.
 */
#include "bots/AISmashController.h"

#include "data/PrivateSkillsConfig.h"

namespace kestrel {

const BasePrivateSkillData* AISmashController::Record(const PrivateSkillsConfig& skills) const {
    return skills.smashSkillData.get();
}

}  // namespace kestrel
