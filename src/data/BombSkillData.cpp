#include "data/BombSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

std::shared_ptr<BaseCommonSkillData> BombSkillData::Clone() const { return std::make_shared<BombSkillData>(*this); }

void BombSkillData::ApplyGsData(const BaseCommonSkillData& gs) {
    BaseCommonSkillData::ApplyGsData(gs);  // checks the class
    radius = static_cast<const BombSkillData&>(gs).radius;
}

TextTable BombSkillData::GetDicSkillData() const {
    TextTable table = BaseCommonSkillData::GetDicSkillData();
    table.Set(StatParam::RADIUS, StatText::Default(radius));
    return table;
}

std::vector<std::string> BombSkillData::GetListSkillData(std::int32_t levelId) const {
    std::vector<std::string> list = BaseCommonSkillData::GetListSkillData(levelId);
    list.push_back(StatText::Default(radius));
    return list;
}

CharacterAttributes BombSkillData::GetCharacterAttributes(CharacterAttributeType type,
                                                          const IHeroScreenIcons* icons) const {
    CharacterAttributes list = BaseCommonSkillData::GetCharacterAttributes(type, icons);
    list.push_back(CharacterAttributeData<std::int32_t>::ForStat(type, StatType::Radius, icons, radius));
    return list;
}

}  // namespace kestrel
