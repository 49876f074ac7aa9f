/*
 * Adds the explosion radius to the shared weapon behaviour: copied by Clone, taken from the server
 * after the base has checked the class, and listed last through Extra.
 */
#include "data/BombSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

std::shared_ptr<BaseCommonSkillData> BombSkillData::Clone() const { return std::make_shared<BombSkillData>(*this); }

void BombSkillData::ApplyGsData(const BaseCommonSkillData& gs) {
    BaseCommonSkillData::ApplyGsData(gs);  // checks the class
    radius = static_cast<const BombSkillData&>(gs).radius;
}

std::optional<BaseCommonSkillData::ExtraFigure> BombSkillData::Extra() const {
    return ExtraFigure{SkillFigure::Of(StatParam::RADIUS, radius), StatType::Radius};
}

}  // namespace kestrel
