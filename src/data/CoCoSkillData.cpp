/*
 * Copies the fan attack's server figures into the local record and lists them for display, as
 * stats and as attributes.
 */
#include "data/CoCoSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

void CoCoSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    // The cast itself checks nothing, so it has to stay below the base call.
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

// The spread angle is left out here; the attribute list and the skill figures carry it.
std::vector<BasePrivateSkillData::StatValue> CoCoSkillData::Stats() const {
    return {{StatType::Damage, damage}, {StatType::Range, range}};
}

std::vector<BasePrivateSkillData::StatValue> CoCoSkillData::AttributeStats() const {
    return {{StatType::Damage, damage}, {StatType::Range, range}, {StatType::Spread_Angle, spreadAngle}};
}

}  // namespace kestrel
