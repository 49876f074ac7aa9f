/*
 * Copies a server record into the skill and lists its duration as the one figure.
 */
#include "data/ImmortalSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

void ImmortalSkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    // The cast relies on the class check in the base call, so it must stay after it.
    const auto& server = static_cast<const ImmortalSkillData&>(gs);
    duration = server.duration;
}

std::vector<SkillFigure> ImmortalSkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    figures.push_back(SkillFigure::Of(StatParam::DURATION, duration));
    return figures;
}

}  // namespace kestrel
