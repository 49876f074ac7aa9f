#include "data/DashSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

bool DashSkillData::HasStat(StatType type) const { return type == StatType::Speed; }

double DashSkillData::GetStatValue(StatType type) const {
    if (type == StatType::Speed) return range;
    return 0.0;
}

void DashSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    const auto& server = static_cast<const DashSkillData&>(gs);
    range = server.range;
}

std::vector<SkillFigure> DashSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    figures.push_back(SkillFigure::Of(StatParam::RANGE, range));
    return figures;
}

void DashSkillData::AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                                 CharacterAttributes& list) const {
    list.push_back(CharacterAttributeData<float>::ForStat(type, StatType::Range, icons, range));
}

}  // namespace kestrel
