#pragma once
// A weapon's button (bomb, long gun, shotgun): inert and dimmed until the weapon is picked up,
// then showing the grade's icon and frame; firing calls the character with the button's weapon.
#include "platform/core/Ref.h"
#include "presentation/UIBaseSkillButton.h"

#include <memory>

namespace kestrel {

class BaseCommonSkillData;

class UICommonSkillButton : public UIBaseSkillButton {
public:
    static constexpr float kInactiveAlpha = 0.75f;

    CommonSkillType skillType = CommonSkillType::default_skill;
    CommonSkillLevel skillLevel = CommonSkillLevel::none;
    Ref<Image> imgButtonImage;
    // The hero's record of this weapon (the content's, not raised to the level).
    std::shared_ptr<BaseCommonSkillData> skillData;

    void OnInitiate(PlayerManager& player) override;
    CommonSkillType GetSkillType() const override { return skillType; }
    void SetActive(CommonSkillLevel level) override;
    void UseSkill(glm::vec2 direction) override;

protected:
    // The weapon's own indicator figures, once the record is known.
    virtual void ReadFigures(const BaseCommonSkillData&) {}
};

}  // namespace kestrel
