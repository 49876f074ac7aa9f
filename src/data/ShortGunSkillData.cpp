/*
 * Copies the skill, takes over the server's spread angle and offers that angle as the one extra
 * figure beside the base class's own.
 */
#include "data/ShortGunSkillData.h"

#include "foundation/StatParam.h"

namespace kestrel {

std::shared_ptr<BaseCommonSkillData> ShortGunSkillData::Clone() const {
    return std::make_shared<ShortGunSkillData>(*this);
}

void ShortGunSkillData::ApplyGsData(const BaseCommonSkillData& gs) {
    // This call has to stay first: the static_cast below does no check of its own.
    BaseCommonSkillData::ApplyGsData(gs);  // checks the class
    spreadAngle = static_cast<const ShortGunSkillData&>(gs).spreadAngle;
}

std::optional<BaseCommonSkillData::ExtraFigure> ShortGunSkillData::Extra() const {
    return ExtraFigure{SkillFigure::Of(StatParam::SPREAD_ANGLE, spreadAngle), StatType::Spread_Angle};
}

}  // namespace kestrel
