#pragma once
// Guzo's skill for bots (record: SmashSkillData): pound when a visible character stands
// within the smash's radius.
#include "bots/AIPrivateSkillController.h"

namespace kestrel {

class AISmashController : public AIPrivateSkillController {
protected:
    const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const override;
};

}  // namespace kestrel
