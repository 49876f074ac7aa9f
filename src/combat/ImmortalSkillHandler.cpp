/*
 * Starts an ImmortalAffect on the hero itself, provided there is an affect list and a record with
 * a positive duration.
 */
#include "combat/ImmortalSkillHandler.h"

#include "combat/ImmortalAffect.h"

namespace kestrel {

void ImmortalSkillHandler::StartEffect() {
    PlayerAffects* affects = Affects();
    if (!affects || !skillData || skillData->duration <= 0) return;
    affects->AddNewAffect(std::make_unique<ImmortalAffect>(playerMgr.get(), skillData->duration));
}

}  // namespace kestrel
