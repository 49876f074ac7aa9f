#pragma once
// Poker's skill for bots (record: ImmortalSkillData): turn immortal when a visible character
// is within reach of the longest weapon the bot holds (a fight is on); nothing before it
// holds a weapon.
#include "bots/AIPrivateSkillController.h"

namespace kestrel {

class AIImmortalController : public AIPrivateSkillController {
public:
    void OnActive() override;
    // The longest range of the weapons the bot holds (0 for none).
    float ThreatRange() const;

protected:
    const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const override;
};

}  // namespace kestrel
