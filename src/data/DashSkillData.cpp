/*
 * Takes the dash's reach from the server record and lists it for display and as stats.
 */
#include "data/DashSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

void DashSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    const auto& server = static_cast<const DashSkillData&>(gs);
    range = server.range;
}

std::vector<SkillFigure> DashSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    // A range figure without a damage figure makes HeroDataModel count this skill in its speed
    // table and not in its range table.
    figures.push_back(SkillFigure::Of(StatParam::RANGE, range));
    return figures;
}

std::vector<BasePrivateSkillData::StatValue> DashSkillData::Stats() const {
    return {{StatType::Speed, range}};
}

std::vector<BasePrivateSkillData::StatValue> DashSkillData::AttributeStats() const {
    return {{StatType::Range, range}};
}

}  // namespace kestrel
