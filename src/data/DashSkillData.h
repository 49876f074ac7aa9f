#pragma once
// Tom's dash. Its reach is reported as the Speed stat: the hero screen lists it with speed.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class DashSkillData : public BasePrivateSkillData {
public:
    float range = 0.0f;

    bool HasStat(StatType type) const override;
    double GetStatValue(StatType type) const override;
    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    void AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                       CharacterAttributes& list) const override;
};

KESTREL_RECORD(DashSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, range)

}  // namespace kestrel
