/*
 * Holds the radius and damage of an area skill. ApplyData overwrites both with the server's
 * values, and the other overrides turn them into rows and stats.
 */
#pragma once
// Guzo's smash around himself.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class SmashSkillData : public BasePrivateSkillData {
public:
    float radius = 0.0f;
    float damage = 0.0f;

    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    std::vector<StatValue> Stats() const override;
    std::vector<StatValue> AttributeStats() const override;
};

KESTREL_RECORD(SmashSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType,
               radius, damage)

}  // namespace kestrel
