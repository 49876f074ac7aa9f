#pragma once
// Jubas's long smash along a strip `width` wide. The server changes only its cooldown.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class SmashLongSkillData : public BasePrivateSkillData {
public:
    float range = 0.0f;
    float damage = 0.0f;
    float width = 0.0f;

    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    std::vector<StatValue> Stats() const override;
    std::vector<StatValue> AttributeStats() const override;
};

KESTREL_RECORD(SmashLongSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType,
               range, damage, width)

}  // namespace kestrel
