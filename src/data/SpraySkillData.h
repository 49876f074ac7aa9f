#pragma once
// Jenny's spray, which stuns for `duration`; a spray without damage shows no damage row.
#include "data/BasePrivateSkillData.h"

#include <cstdint>

namespace kestrel {

class SpraySkillData : public BasePrivateSkillData {
public:
    float range = 0.0f;
    float duration = 0.0f;
    std::int32_t damage = 0;

    bool HasStat(StatType type) const override;
    double GetStatValue(StatType type) const override;
    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    void AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                       CharacterAttributes& list) const override;
};

KESTREL_RECORD(SpraySkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, range, duration, damage)

}  // namespace kestrel
