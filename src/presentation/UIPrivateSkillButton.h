#pragma once
// The hero's own skill button: active from the start, with the skill's indicator figures,
// icon and cooldown from the hero's skill handler.
#include "foundation/Sprite.h"
#include "presentation/UIBaseSkillButton.h"

namespace kestrel {

class UIPrivateSkillButton : public UIBaseSkillButton {
public:
    bool hasUseJoystick = true;

    bool HasUseJoystick() const override { return hasUseJoystick; }
    void OnInitiate(PlayerManager& player) override;
    void UseSkill(glm::vec2 direction) override;
    void SetParam(UIRangeType type, float rangeValue, float radiusValue, float spread);
    void SetIcon(const Sprite& sprite);
    void SetCooldown(float seconds) { cooldown = seconds; }
};

}  // namespace kestrel
