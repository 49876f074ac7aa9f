#include "data/ShortGunSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

std::shared_ptr<BaseCommonSkillData> ShortGunSkillData::Clone() const {
    return std::make_shared<ShortGunSkillData>(*this);
}

void ShortGunSkillData::ApplyGsData(const BaseCommonSkillData& gs) {
    BaseCommonSkillData::ApplyGsData(gs);  // checks the class
    spreadAngle = static_cast<const ShortGunSkillData&>(gs).spreadAngle;
}

TextTable ShortGunSkillData::GetDicSkillData() const {
    TextTable table = BaseCommonSkillData::GetDicSkillData();
    table.Set(StatParam::SPREAD_ANGLE, StatText::Default(spreadAngle));
    return table;
}

std::vector<std::string> ShortGunSkillData::GetListSkillData(std::int32_t levelId) const {
    std::vector<std::string> list = BaseCommonSkillData::GetListSkillData(levelId);
    list.push_back(StatText::Default(spreadAngle));
    return list;
}

CharacterAttributes ShortGunSkillData::GetCharacterAttributes(CharacterAttributeType type,
                                                              const IHeroScreenIcons* icons) const {
    CharacterAttributes list = BaseCommonSkillData::GetCharacterAttributes(type, icons);
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Spread_Angle, icons, spreadAngle));
    return list;
}

}  // namespace kestrel
