#pragma once
// Tom's skill for bots (record: DashSkillData).
#include "bots/AIPrivateSkillController.h"

namespace kestrel {

class AIDashController : public AIPrivateSkillController {
public:
    // No target: towards the movement's current path point; always fires.
    void OnActive() override;

protected:
    const BasePrivateSkillData* Record(const PrivateSkillsConfig& skills) const override;
};

}  // namespace kestrel
