/*
 * Presents the skill's numbers in three forms: named rows, plain stats and attribute stats. The
 * width goes out under the radius name and type, and Stats leaves it out, so code that reads only
 * Stats sees damage and range.
 */
#include "data/SmashLongSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

std::vector<SkillFigure> SmashLongSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    figures.push_back(SkillFigure::Of(StatParam::RANGE, range));
    figures.push_back(SkillFigure::Of(StatParam::DAMAGE, damage));
    figures.push_back(SkillFigure::Of(StatParam::RADIUS, width));
    return figures;
}

std::vector<BasePrivateSkillData::StatValue> SmashLongSkillData::Stats() const {
    return {{StatType::Damage, damage}, {StatType::Range, range}};
}

std::vector<BasePrivateSkillData::StatValue> SmashLongSkillData::AttributeStats() const {
    return {{StatType::Damage, damage}, {StatType::Range, range}, {StatType::Radius, width}};
}

}  // namespace kestrel
