#include "data/SpraySkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

bool SpraySkillData::HasStat(StatType type) const { return type == StatType::Range || type == StatType::Damage; }

double SpraySkillData::GetStatValue(StatType type) const {
    if (type == StatType::Damage) return damage;
    if (type == StatType::Range) return range;
    return 0.0;
}

void SpraySkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    const auto& server = static_cast<const SpraySkillData&>(gs);
    range = server.range;
    duration = server.duration;
    damage = server.damage;
}

std::vector<SkillFigure> SpraySkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    if (damage != 0) figures.push_back(SkillFigure::Of(StatParam::DAMAGE, damage));
    figures.push_back(SkillFigure::Of(StatParam::RANGE, range));
    figures.push_back(SkillFigure::Of(StatParam::DURATION, duration));
    return figures;
}

void SpraySkillData::AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                                  CharacterAttributes& list) const {
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Damage, icons, static_cast<float>(damage)));
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Range, icons, range));
    list.push_back(CharacterAttributeData<float>::Make(type, "Duration",
                                                       icons ? icons->GetStatIcon(StatType::Cooldown) : Sprite{}, duration));
}

}  // namespace kestrel
