#pragma once
// Chihiron's skill for bots (record: HealSkillData): heal once the health missing is at least
// what the whole healing gives (healthPerSecond x secondTime), so none of it is wasted; until
// then it looks again every frame.
#include "bots/AIPrivateSkillController.h"

namespace kestrel {

class AIHealController : public AIPrivateSkillController {
public:
    void OnActive() override;
    // What the whole healing gives.
    float HealTotal() const;

protected:
    const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const override;
};

}  // namespace kestrel
