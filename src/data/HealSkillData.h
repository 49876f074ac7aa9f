/*
 * Record of a healing skill, kept as a rate and a duration; unlike the dash and fan records it
 * does not override the stat lists.
 */
#pragma once
// Chihiron's healing over time.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class HealSkillData : public BasePrivateSkillData {
public:
    float healthPerSecond = 0.0f;
    float secondTime = 0.0f;

    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;
};

KESTREL_RECORD(HealSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, healthPerSecond, secondTime)

}  // namespace kestrel
