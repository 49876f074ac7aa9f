/*
 * Sets the angle aim shape and takes the spread from a ShortGunSkillData record; any other record
 * leaves the spread as it was.
 */
#include "presentation/UIShortGunSkill.h"

#include "data/ShortGunSkillData.h"

namespace kestrel {

void UIShortGunSkill::ReadFigures([[maybe_unused]] const BaseCommonSkillData& record) {
    rangeType = UIRangeType::angle;
    if (auto* gun = dynamic_cast<const ShortGunSkillData*>(&record)) spreadAngle = gun->spreadAngle;
}

}  // namespace kestrel
