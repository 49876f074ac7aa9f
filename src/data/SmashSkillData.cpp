#include "data/SmashSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

bool SmashSkillData::HasStat(StatType type) const { return type == StatType::Damage; }

double SmashSkillData::GetStatValue(StatType type) const {
    if (type == StatType::Damage) return damage;
    return 0.0;
}

void SmashSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    const auto& server = static_cast<const SmashSkillData&>(gs);
    radius = server.radius;
    damage = server.damage;
}

std::vector<SkillFigure> SmashSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    figures.push_back(SkillFigure::Of(StatParam::DAMAGE, damage));
    figures.push_back(SkillFigure::Of(StatParam::RADIUS, radius));
    return figures;
}

void SmashSkillData::AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                                  CharacterAttributes& list) const {
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Damage, icons, damage));
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Radius, icons, radius));
}

}  // namespace kestrel
