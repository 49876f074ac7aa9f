#include "bots/AIDashController.h"

#include "data/PrivateSkillsConfig.h"

namespace kestrel {

const BasePrivateSkillData* AIDashController::Record(const PrivateSkillsConfig& skills) const { return skills.dashSkillData.get(); }

}  // namespace kestrel

#include "bots/MovementAI.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "platform/core/World.h"

#include <glm/geometric.hpp>

namespace kestrel {

void AIDashController::OnActive() {
    PlayerManager* manager = playerMgr.get();
    if (!manager) return;
    curTimes = manager->world().time().time;
    glm::vec3 towards = movementAI ? (movementAI->HasPath() ? movementAI->follower.position()
                                                            : movementAI->CacheEndPosition())
                                   : manager->GetPosition() + manager->GetForward3D();
    glm::vec3 d = towards - manager->GetPosition();
    glm::vec2 flat(d.x, d.z);
    if (glm::length(flat) > 0) flat = glm::normalize(flat);
    manager->UseSkill(CommonSkillType::default_skill, CommonSkillLevel::common, flat);
    if (auto* bot = manager->gameObject().GetComponent<PlayerBot>()) bot->OnFired.Invoke(CommonSkillType::default_skill);
}

}  // namespace kestrel
