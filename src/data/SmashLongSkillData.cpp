#include "data/SmashLongSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

bool SmashLongSkillData::HasStat(StatType type) const { return type == StatType::Range || type == StatType::Damage; }

double SmashLongSkillData::GetStatValue(StatType type) const {
    if (type == StatType::Damage) return damage;
    if (type == StatType::Range) return range;
    return 0.0;
}

void SmashLongSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
}

std::vector<SkillFigure> SmashLongSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    figures.push_back(SkillFigure::Of(StatParam::RANGE, range));
    figures.push_back(SkillFigure::Of(StatParam::DAMAGE, damage));
    figures.push_back(SkillFigure::Of(StatParam::RADIUS, width));
    return figures;
}

void SmashLongSkillData::AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                                      CharacterAttributes& list) const {
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Damage, icons, damage));
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Range, icons, range));
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Radius, icons, width));
}

}  // namespace kestrel
