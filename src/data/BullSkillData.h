#pragma once
// Chaipa's charge. Its reach is reported as the Speed stat, like the dash.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class BullSkillData : public BasePrivateSkillData {
public:
    std::int32_t damage = 0;
    float range = 0.0f;

    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    std::vector<StatValue> Stats() const override;
    std::vector<StatValue> AttributeStats() const override;
};

KESTREL_RECORD(BullSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, damage,
               range)

}  // namespace kestrel
