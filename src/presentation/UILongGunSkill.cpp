/*
 * Keeps the long gun's aim indicator on the direct shape, whatever the record holds.
 */
#include "presentation/UILongGunSkill.h"

#include "data/BaseCommonSkillData.h"

namespace kestrel {

void UILongGunSkill::ReadFigures([[maybe_unused]] const BaseCommonSkillData& record) {
    rangeType = UIRangeType::direct;
}

}  // namespace kestrel
