/*
 * Adds no fields to the common skill record; Clone copy-constructs the concrete class, so copying
 * through a base pointer does not slice.
 */
#pragma once
#include "data/BaseCommonSkillData.h"

namespace kestrel {

class LongGunSkillData : public BaseCommonSkillData {
public:
    std::shared_ptr<BaseCommonSkillData> Clone() const override { return std::make_shared<LongGunSkillData>(*this); }
};

KESTREL_RECORD(LongGunSkillData, skillType, damage, range, cooldown, increasePercent, spriteIcons,
               damageIncreaseByLevel)

}  // namespace kestrel
