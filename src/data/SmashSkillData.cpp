/*
 * Takes the server's figures for the skill and presents them as named rows, plain stats and
 * attribute stats. The lists are built from the fields at each call, so they show the server's
 * values once ApplyData has run. Radius is missing from Stats.
 */
#include "data/SmashSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

void SmashSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    // The cast is valid only because the base call above has already checked the class of gs.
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

std::vector<BasePrivateSkillData::StatValue> SmashSkillData::Stats() const {
    return {{StatType::Damage, damage}};
}

std::vector<BasePrivateSkillData::StatValue> SmashSkillData::AttributeStats() const {
    return {{StatType::Damage, damage}, {StatType::Radius, radius}};
}

}  // namespace kestrel
