/*
 * Skill button preset to the shotgun type, with the angle aim shape already set before any record
 * is read.
 */
#pragma once
#include "presentation/UICommonSkillButton.h"

namespace kestrel {

class UIShortGunSkill : public UICommonSkillButton {
public:
    UIShortGunSkill() {
        skillType = CommonSkillType::shortgun;
        rangeType = UIRangeType::angle;
    }

protected:
    void ReadFigures(const BaseCommonSkillData& record) override;
};

}  // namespace kestrel
