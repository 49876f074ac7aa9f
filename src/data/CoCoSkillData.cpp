#include "data/CoCoSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

bool CoCoSkillData::HasStat(StatType type) const { return type == StatType::Range || type == StatType::Damage; }

double CoCoSkillData::GetStatValue(StatType type) const {
    if (type == StatType::Damage) return damage;
    if (type == StatType::Range) return range;
    return 0.0;
}

void CoCoSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    const auto& server = static_cast<const CoCoSkillData&>(gs);
    range = server.range;
    damage = server.damage;
    spreadAngle = server.spreadAngle;
}

std::vector<SkillFigure> CoCoSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    figures.push_back(SkillFigure::Of(StatParam::DAMAGE, damage));
    figures.push_back(SkillFigure::Of(StatParam::RANGE, range));
    figures.push_back(SkillFigure::Of(StatParam::SPREAD_ANGLE, spreadAngle));
    return figures;
}

void CoCoSkillData::AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                                 CharacterAttributes& list) const {
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Damage, icons, static_cast<float>(damage)));
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Range, icons, range));
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Spread_Angle, icons, static_cast<float>(spreadAngle)));
}

}  // namespace kestrel
