#pragma once
// Tom's dash. Its reach is reported as the Speed stat: the hero screen lists it with speed.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class DashSkillData : public BasePrivateSkillData {
public:
    float range = 0.0f;

    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    std::vector<StatValue> Stats() const override;
    std::vector<StatValue> AttributeStats() const override;
};

KESTREL_RECORD(DashSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, range)

}  // namespace kestrel
