#pragma once
#include "data/BaseCommonSkillData.h"

namespace kestrel {

class BombSkillData : public BaseCommonSkillData {
public:
    std::int32_t radius = 0;  // explosion radius

    std::shared_ptr<BaseCommonSkillData> Clone() const override;
    void ApplyGsData(const BaseCommonSkillData& gs) override;
    TextTable GetDicSkillData() const override;
    std::vector<std::string> GetListSkillData(std::int32_t levelId) const override;
    CharacterAttributes GetCharacterAttributes(CharacterAttributeType type,
                                               const IHeroScreenIcons* icons) const override;
};

KESTREL_RECORD(BombSkillData, skillType, damage, range, cooldown, increasePercent, spriteIcons, damageIncreaseByLevel,
               radius)

}  // namespace kestrel
