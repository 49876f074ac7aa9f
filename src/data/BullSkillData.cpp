#include "data/BullSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

bool BullSkillData::HasStat(StatType type) const { return type == StatType::Speed || type == StatType::Damage; }

double BullSkillData::GetStatValue(StatType type) const {
    if (type == StatType::Damage) return damage;
    if (type == StatType::Speed) return range;
    return 0.0;
}

void BullSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    const auto& server = static_cast<const BullSkillData&>(gs);
    range = server.range;
    damage = server.damage;
}

std::vector<SkillFigure> BullSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    figures.push_back(SkillFigure::Of(StatParam::RANGE, range));
    figures.push_back(SkillFigure::Of(StatParam::DAMAGE, damage));
    return figures;
}

void BullSkillData::AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                                 CharacterAttributes& list) const {
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Damage, icons, static_cast<float>(damage)));
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Range, icons, range));
}

}  // namespace kestrel
