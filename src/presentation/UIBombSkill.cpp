/*
 * Takes the radius from a bomb record; a record of another type leaves the radius as it was.
 */
#include "presentation/UIBombSkill.h"

#include "data/BombSkillData.h"

namespace kestrel {

void UIBombSkill::ReadFigures([[maybe_unused]] const BaseCommonSkillData& record) {
    rangeType = UIRangeType::point;
    if (auto* bomb = dynamic_cast<const BombSkillData*>(&record)) radius = static_cast<float>(bomb->radius);
}

}  // namespace kestrel
