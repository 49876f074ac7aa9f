#pragma once
// Jubas's skill for bots (record: SmashLongSkillData).
#include "bots/AIPrivateSkillController.h"

namespace kestrel {

class AISmashLongController : public AIPrivateSkillController {
public:

protected:
    const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const override;
};

}  // namespace kestrel
