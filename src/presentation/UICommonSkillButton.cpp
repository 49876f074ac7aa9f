/*
 * Runs a weapon button from the hero's skill record. OnInitiate loads the figures and leaves the
 * button unusable; SetActive, given a level, enables it and updates icon, frame and health bar.
 * UseSkill then starts the cooldown and issues a command with the current weapon and level.
 */
#include "presentation/UICommonSkillButton.h"

#include "character/HeroCommands.h"
#include "character/PlayerManager.h"
#include "data/AllCommonSkills.h"
#include "foundation/EnumNames.h"
#include "foundation/GameDataMgr.h"
#include "foundation/ImageConfigs.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "presentation/UIHealth.h"
#include "presentation/UIHealthMgr.h"

#include <stdexcept>

namespace kestrel {

namespace {

std::shared_ptr<BaseCommonSkillData> WeaponRecord(World& world, HeroType hero, CommonSkillType type) {
    // Any missing link, from the data manager to the hero's config, yields null, which OnInitiate
    // reports.
    auto* data = world.FindObjectOfType<GameDataMgr>(true);
    if (!data || !data->commonSkills) return nullptr;
    auto config = data->commonSkills->GetCommonSkillData(hero);
    return config ? config->GetRecord(type) : nullptr;
}

Sprite IconOf(const BaseCommonSkillData& record, CommonSkillLevel level) {
    try {
        return record.GetSpriteIcon(static_cast<std::uint8_t>(level));
    } catch (const std::out_of_range&) {
        // A level with no icon gives an empty sprite, so a gap in the data does not interrupt
        // initiation or a pickup.
        return {};
    }
}

}  // namespace

void UICommonSkillButton::OnInitiate(PlayerManager& player) {
    UIBaseSkillButton::OnInitiate(player);
    skillData = WeaponRecord(world(), player.GetHeroType(), skillType);
    if (skillData) {
        range = skillData->range;
        cooldown = skillData->cooldown;
        skillLevel = CommonSkillLevel::none;
        if (Image* icon = imgSkillIcon.get()) icon->sprite = IconOf(*skillData, CommonSkillLevel::none).key;
        if (GameObject* locked = objLocked.get()) locked->SetActive(false);
        // Called after the shared figures are set, so a subclass can add to or replace them.
        ReadFigures(*skillData);
    } else {
        Log::Error("Oop, skill data is missing with :{0}", MemberName(skillType));
    }
    // Applies with or without a record. While this is false IsLocked does nothing, so the dimmed
    // look from SetUsable stays until SetActive.
    skillIsActive = false;
    SetUsable(false, kInactiveAlpha);
}

void UICommonSkillButton::SetActive(CommonSkillLevel level) {
    UIBaseSkillButton::SetActive(level);
    skillLevel = level;
    Sprite icon = skillData ? IconOf(*skillData, level) : Sprite{};
    if (Image* image = imgSkillIcon.get()) {
        image->sprite = icon.key;
        Transform& t = image->transform();
        // The icon jumps to one and a half times its size and shrinks back over 0.3 seconds to
        // draw attention to the pickup.
        t.SetLocalScale({1.5f, 1.5f, 1});
        TweenSystem::Of(world()).Scale(t, glm::vec3(1.0f), 0.3f);
    }
    SetUsable(true, 1.0f);
    if (Image* frame = imgButtonImage.get()) {
        if (auto* data = world().FindObjectOfType<GameDataMgr>(true); data && data->imageConfigs)
            frame->sprite = data->imageConfigs->GetUIButtonSkill(level).key;
    }
    if (PlayerManager* player = playerMgr.get())
        if (UIHealth* bar = UIHealthMgr::HealthOf(*player)) bar->TakeWeaponIcon(icon);
}

void UICommonSkillButton::UseSkill(glm::vec2 direction) {
    // Checked before the base call, because that call starts the cooldown and the test would then
    // fail for any positive cooldown.
    if (!CanUseSkill()) return;
    UIBaseSkillButton::UseSkill(direction);
    if (PlayerManager* player = playerMgr.get())
        HeroCommands::Issue(*player, {HeroCommand::kSkill, direction, static_cast<std::uint8_t>(skillType),
                                      static_cast<std::uint8_t>(skillLevel)});
}

}  // namespace kestrel
