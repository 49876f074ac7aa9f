/*
 * Declares the bomb's record, a common weapon with a whole-number radius. Its JSON field list
 * repeats the base fields, so a new base field must be added here too.
 */
#pragma once
#include "data/BaseCommonSkillData.h"

namespace kestrel {

class BombSkillData : public BaseCommonSkillData {
public:
    std::int32_t radius = 0;  // explosion radius

    std::shared_ptr<BaseCommonSkillData> Clone() const override;
    void ApplyGsData(const BaseCommonSkillData& gs) override;

protected:
    std::optional<ExtraFigure> Extra() const override;
};

KESTREL_RECORD(BombSkillData, skillType, damage, range, cooldown, increasePercent, spriteIcons, damageIncreaseByLevel,
               radius)

}  // namespace kestrel
