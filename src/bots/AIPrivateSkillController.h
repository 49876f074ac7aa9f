#pragma once
// The common private-skill controller: once the skill record's cooldown (plus a few random
// seconds, drawn anew at every check) has passed since the last try, fire the skill at a
// visible character within the record's range; without one nothing is fired.
#include "bots/IAIPrivateSkillController.h"
#include "platform/core/Ref.h"

#include <glm/vec3.hpp>

namespace kestrel {

class BasePrivateSkillData;
class IPrivateSkillBase;
class PrivateSkillsConfig;

class AIPrivateSkillController : public IAIPrivateSkillController {
public:
    Ref<PlayerManager> playerMgr;
    IPrivateSkillBase* privateSkill = nullptr;  // the character's handler (it lives with the character)
    const BasePrivateSkillData* privateSkillData = nullptr;
    MovementAI* movementAI = nullptr;
    AttackAI* attackAI = nullptr;
    float curTimes = 0;

    void OnInit(PlayerManager& manager, MovementAI* movement, AttackAI* attack) override;
    bool CanActive() override;
    void OnActive() override;

    float Cooldown() const;
    float Range() const;

protected:
    // This controller's record in the battle's private-skill table.
    virtual const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const = 0;
    // Fires the skill from where the character stands towards `towards` (flat), and tells the bot.
    void FireTowards(PlayerManager& manager, glm::vec3 towards);
};

}  // namespace kestrel
