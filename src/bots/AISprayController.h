#pragma once
// Jenny's skill for bots (record: SpraySkillData).
#include "bots/AIPrivateSkillController.h"

namespace kestrel {

class AISprayController : public AIPrivateSkillController {
public:

protected:
    const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const override;
};

}  // namespace kestrel
