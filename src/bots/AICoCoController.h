#pragma once
// Copo's skill for bots (record: CoCoSkillData).
#include "bots/AIPrivateSkillController.h"

namespace kestrel {

class AICoCoController : public AIPrivateSkillController {
public:

protected:
    const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const override;
};

}  // namespace kestrel
