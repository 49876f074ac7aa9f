/*
 * Takes the healing rate and duration from the server record and shows them as one health figure.
 */
#include "data/HealSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

void HealSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    const auto& server = static_cast<const HealSkillData&>(gs);
    secondTime = server.secondTime;
    healthPerSecond = server.healthPerSecond;
}

std::vector<SkillFigure> HealSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    // The figure is the total healed: 50 per second for 4 seconds shows 200.
    figures.push_back(SkillFigure::Of(StatParam::HEALTH, healthPerSecond * secondTime));
    return figures;
}

}  // namespace kestrel
