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

    void ApplyData(const BasePrivateSkillData& gs) override;
    std::vector<SkillFigure> GetSkillFigures() const override;

protected:
    std::vector<StatValue> Stats() const override;
    std::vector<StatValue> AttributeStats() const override;
    void AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                       CharacterAttributes& list) const override;
};

KESTREL_RECORD(SpraySkillData, skillType, skillName, skillDescription, spriteIcon, cooldown, rangeType, range,
               duration, damage)

}  // namespace kestrel
