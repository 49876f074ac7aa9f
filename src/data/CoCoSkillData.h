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

    bool HasStat(StatType type) const override;
    double GetStatValue(StatType type) const override;
    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    void AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                       CharacterAttributes& list) const override;
};

KESTREL_RECORD(CoCoSkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, damage, range, spreadAngle)

}  // namespace kestrel
