/*
 * Skill button preset to the long-gun type, with the direct aim shape already set before any
 * record is read.
 */
#pragma once
#include "presentation/UICommonSkillButton.h"

namespace kestrel {

class UILongGunSkill : public UICommonSkillButton {
public:
    UILongGunSkill() {
        skillType = CommonSkillType::longGun;
        rangeType = UIRangeType::direct;
    }

protected:
    void ReadFigures(const BaseCommonSkillData& record) override;
};

}  // namespace kestrel
