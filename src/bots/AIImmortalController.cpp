/*
 * Fires the immortality skill at a character within weapon reach, taking that reach from the
 * levels AttackAI has recorded and the ranges PlayerSkill reports for them.
 */
#include "bots/AIImmortalController.h"

#include "bots/AttackAI.h"
#include "character/PlayerManager.h"
#include "combat/PlayerSkill.h"
#include "data/PrivateSkillsConfig.h"
#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {

const BasePrivateSkillData* AIImmortalController::Record(const PrivateSkillsConfig& skills) const {
    return skills.immortalSkillData.get();
}

float AIImmortalController::ThreatRange() const {
    PlayerManager* manager = playerMgr.get();
    auto* skills = manager ? manager->GetPlayerComponent<PlayerSkill>() : nullptr;
    if (!skills || !attackAI) return 0;
    float range = 0;
    for (const auto& [type, level] : attackAI->dictionaryCommonSkillLevels) {
        // Weapons recorded at level none don't count, so a range of 0 means that nothing usable is
        // held.
        if (level > CommonSkillLevel::none) range = std::max(range, skills->GetCommonSkillRange(type, level));
    }
    return range;
}

void AIImmortalController::OnActive() {
    PlayerManager* manager = playerMgr.get();
    if (!manager || !attackAI) return;
    // Set before the search, so a try that finds nobody also has to wait out the cooldown.
    curTimes = manager->world().time().time;
    const float range = ThreatRange();
    if (range <= 0) return;
    if (PlayerManager* target = attackAI->TryGetPlayerInRange(range))
        FireTowards(*manager, target->GetPosition());
}

}  // namespace kestrel
