/*
 * Fires the heal straight ahead, since only the bot's own missing health decides when it is used.
 */
#include "bots/AIHealController.h"

#include "character/PlayerManager.h"
#include "data/PrivateSkillsConfig.h"
#include "platform/core/World.h"

namespace kestrel {

const BasePrivateSkillData* AIHealController::Record(const PrivateSkillsConfig& skills) const {
    return skills.healSkillData.get();
}

float AIHealController::HealTotal() const {
    auto* heal = dynamic_cast<const HealSkillData*>(privateSkillData);
    return heal ? heal->healthPerSecond * heal->secondTime : 0.0f;
}

void AIHealController::OnActive() {
    PlayerManager* manager = playerMgr.get();
    const float total = HealTotal();
    if (!manager || total <= 0) return;
    const float missing = float(manager->MaxHealth() - manager->Health());
    // With 10 health a second for 3 seconds, 25 missing returns here and 30 fires. Returning
    // before curTimes is set keeps the cooldown from starting again.
    if (missing < total) return;
    curTimes = manager->world().time().time;
    FireTowards(*manager, manager->GetPosition() + manager->GetForward3D());
}

}  // namespace kestrel
