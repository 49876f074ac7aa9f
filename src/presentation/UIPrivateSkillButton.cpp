/*
 * Sets the button up from the skill handler found under the hero and turns a use of it into a
 * kSkill command. OnInitiate runs the base set-up first, then copies the handler's figures into
 * the button. After that UseSkill needs only the stored hero, not the handler.
 */
#include "presentation/UIPrivateSkillButton.h"

#include "character/HeroCommands.h"
#include "character/PlayerManager.h"
#include "combat/IPrivateSkillBase.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

namespace kestrel {

void UIPrivateSkillButton::OnInitiate(PlayerManager& player) {
    UIBaseSkillButton::OnInitiate(player);
    IPrivateSkillBase* skill = player.gameObject().GetComponentInChildren<IPrivateSkillBase>(true);
    if (skill) {
        // These start at none and zero, so a figure the handler leaves unwritten reaches SetParam
        // with a defined value.
        UIRangeType type = UIRangeType::none;
        float rangeValue = 0, radiusValue = 0, spread = 0;
        skill->GetPrivateSkillStats(type, rangeValue, radiusValue, spread);
        SetParam(type, rangeValue, radiusValue, spread);
        SetIcon(skill->GetSkillIcon());
        SetCooldown(skill->GetCooldown());
        hasUseJoystick = skill->IsUseDirectInput();
    } else {
        Log::Error("Oop, private skill is missing on {0}", player.gameObject().name);
        // Heroes without a battle skill: an empty button rather than a blank picture.
        if (Image* icon = imgSkillIcon.get()) icon->SetColor(Color::Clear());
    }
    // This button is activated here instead of waiting for a hero's skill event. It has no weapon
    // level, so it uses none, the same level UseSkill sends.
    UIBaseSkillButton::SetActive(CommonSkillLevel::none);
    // Without a skill the button is shown dimmed and takes no presses, like an unarmed weapon.
    SetUsable(skill != nullptr, skill ? 1.0f : 0.45f);
}

void UIPrivateSkillButton::SetParam(UIRangeType type, float rangeValue, float radiusValue, float spread) {
    rangeType = type;
    range = rangeValue;
    radius = radiusValue;
    spreadAngle = spread;
}

void UIPrivateSkillButton::SetIcon(const Sprite& sprite) {
    if (Image* icon = imgSkillIcon.get()) icon->sprite = sprite.key;
}

void UIPrivateSkillButton::UseSkill(glm::vec2 direction) {
    // Tested before the base class's UseSkill, so a refused use changes nothing and sends no
    // command.
    if (!CanUseSkill()) return;
    UIBaseSkillButton::UseSkill(direction);
    if (PlayerManager* player = playerMgr.get())
        HeroCommands::Issue(*player, {HeroCommand::kSkill, direction,
                                      static_cast<std::uint8_t>(CommonSkillType::default_skill),
                                      static_cast<std::uint8_t>(CommonSkillLevel::none)});
}

}  // namespace kestrel
