/*
 * Supplies the charge's damage and range to the base class's table, lookups and attributes, and
 * takes both from the server once the base has accepted the record's class.
 */
#include "data/BullSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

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

// With range 6, GetStatValue gives 6 for Speed and 0 for Range, which is not listed here;
// AttributeStats labels the same number Range.
std::vector<BasePrivateSkillData::StatValue> BullSkillData::Stats() const {
    return {{StatType::Damage, damage}, {StatType::Speed, range}};
}

std::vector<BasePrivateSkillData::StatValue> BullSkillData::AttributeStats() const {
    return {{StatType::Damage, damage}, {StatType::Range, range}};
}

}  // namespace kestrel
