#pragma once
#include "data/BaseCommonSkillData.h"

namespace kestrel {

class ShortGunSkillData : public BaseCommonSkillData {
public:
    float spreadAngle = 0.0f;       // degrees of the pellet fan
    std::int32_t bulletNumber = 0;  // pellets per shot; the server does not change it

    std::shared_ptr<BaseCommonSkillData> Clone() const override;
    void ApplyGsData(const BaseCommonSkillData& gs) override;

protected:
    std::optional<ExtraFigure> Extra() const override;
};

KESTREL_RECORD(ShortGunSkillData, skillType, damage, range, cooldown, increasePercent, spriteIcons,
               damageIncreaseByLevel, spreadAngle, bulletNumber)

}  // namespace kestrel
