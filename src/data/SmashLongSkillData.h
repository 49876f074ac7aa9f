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

    bool HasStat(StatType type) const override;
    double GetStatValue(StatType type) const override;
    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    void AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                       CharacterAttributes& list) const override;
};

KESTREL_RECORD(SmashLongSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, range, damage, width)

}  // namespace kestrel
