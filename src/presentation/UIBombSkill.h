/*
 * A weapon button preset to the bomb and the point indicator, with its radius read at initiation.
 */
#pragma once
#include "presentation/UICommonSkillButton.h"

namespace kestrel {

class UIBombSkill : public UICommonSkillButton {
public:
    UIBombSkill() {
        skillType = CommonSkillType::bomb;
        rangeType = UIRangeType::point;
    }

protected:
    void ReadFigures(const BaseCommonSkillData& record) override;
};

}  // namespace kestrel
