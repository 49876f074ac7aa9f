/*
 * Fires the dash along the bot's own route instead of at an opponent, so it needs no target
 * search.
 */
#include "bots/AIDashController.h"

#include "bots/MovementAI.h"
#include "character/PlayerManager.h"
#include "data/PrivateSkillsConfig.h"
#include "platform/core/World.h"

namespace kestrel {

const BasePrivateSkillData* AIDashController::Record(const PrivateSkillsConfig& skills) const {
    return skills.dashSkillData.get();
}

void AIDashController::OnActive() {
    PlayerManager* manager = playerMgr.get();
    if (!manager) return;
    curTimes = manager->world().time().time;
    // Without a path the cached end position gives the direction; without a movement behaviour the
    // dash goes one forward vector straight ahead.
    glm::vec3 towards = movementAI ? (movementAI->HasPath() ? movementAI->follower.position()
                                                            : movementAI->CacheEndPosition())
                                   : manager->GetPosition() + manager->GetForward3D();
    FireTowards(*manager, towards);
}

}  // namespace kestrel
