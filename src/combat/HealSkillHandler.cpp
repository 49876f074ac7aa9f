/*
 * Starts a HealAffect on the hero itself; a missing record or affect list, or a time or rate not
 * above zero, starts nothing.
 */
#include "combat/HealSkillHandler.h"

#include "combat/HealAffect.h"

namespace kestrel {

void HealSkillHandler::StartEffect() {
    PlayerAffects* affects = Affects();
    if (!affects || !skillData || skillData->secondTime <= 0 || skillData->healthPerSecond <= 0) return;
    affects->AddNewAffect(
        std::make_unique<HealAffect>(playerMgr.get(), skillData->secondTime, skillData->healthPerSecond));
}

}  // namespace kestrel
