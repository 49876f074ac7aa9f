#pragma once
// Chaipa's skill for bots (record: BullSkillData).
#include "bots/AIPrivateSkillController.h"

namespace kestrel {

class AIBullController : public AIPrivateSkillController {
public:

protected:
    const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const override;
};

}  // namespace kestrel
