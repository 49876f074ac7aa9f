/*
 * Adds a duration to the shared private skill fields and overrides how server data is applied and
 * which figures are listed.
 */
#pragma once
// Poker's spell of immunity.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class ImmortalSkillData : public BasePrivateSkillData {
public:
    float duration = 0.0f;

    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;
};

KESTREL_RECORD(ImmortalSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, duration)

}  // namespace kestrel
