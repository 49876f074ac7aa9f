/*
 * Record of a fan attack: damage, reach and spread angle on top of the shared skill fields.
 */
#pragma once
// Copo's fan-shaped attack.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class CoCoSkillData : public BasePrivateSkillData {
public:
    std::int32_t damage = 0;
    float range = 0.0f;
    std::int32_t spreadAngle = 0;

    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    std::vector<StatValue> Stats() const override;
    std::vector<StatValue> AttributeStats() const override;
};

// Inherited fields are named here next to the own ones; a field left off is not part of the data.
KESTREL_RECORD(CoCoSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, damage,
               range, spreadAngle)

}  // namespace kestrel
