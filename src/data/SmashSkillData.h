#pragma once
// Guzo's smash around himself.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class SmashSkillData : public BasePrivateSkillData {
public:
    float radius = 0.0f;
    float damage = 0.0f;

    bool HasStat(StatType type) const override;
    double GetStatValue(StatType type) const override;
    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    void AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                       CharacterAttributes& list) const override;
};

KESTREL_RECORD(SmashSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, radius, damage)

}  // namespace kestrel
