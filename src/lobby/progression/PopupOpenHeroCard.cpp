/*
 * Builds a popup from UI primitives and plays one hero-card reward in it. SetData reads the hero's
 * present cards and next-level requirement from the mirror and draws the bar at the old count.
 * OnShow then starts two countdowns, which Update runs down each frame: remaining_ drives
 * ShowCount from the old count to the new one, and closeIn_ ends in OnHide. The popup never adds
 * the cards to the hero, so the caller must do that after SetData, or the reward would be counted
 * twice.
 */
#include "lobby/progression/PopupOpenHeroCard.h"

#include "data/HeroesDataConfig.h"
#include "data/HeroesUpgradeConfig.h"
#include "gameserver/UIDataMgr.h"
#include "platform/ui/UIKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace kestrel {

PopupOpenHeroCard& PopupOpenHeroCard::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "PopupOpenHeroCard");
    AddImage(root, Color{0, 0, 0, 0.6f});
    RectTransform& panel = Child(root, "Content", {0.5f, 0.5f}, {0, 0}, {520, 420});
    AddImage(panel, Color{0.12f, 0.16f, 0.28f, 0.97f});
    Text& name = AddText(Child(panel, "HeroName", {0.5f, 1}, {0, -20}, {480, 44}), "", 34);
    RectTransform& avatar = Child(panel, "Avatar", {0.5f, 1}, {0, -76}, {150, 150});
    Image& avatarImage = AddImage(avatar, Color::White(), "", false);
    avatarImage.preserveAspect = true;
    Text& amount =
        AddText(Child(panel, "Amount", {1, 1}, {-40, -110}, {140, 60}), "", 44, Color{0.75f, 0.55f, 1, 1});
    Text& level = AddText(Child(panel, "Level", {0, 1}, {40, -110}, {140, 60}), "", 36);
    RectTransform& bar = Child(panel, "CardBar", {0.5f, 1}, {0, -260}, {400, 40});
    AddImage(bar, Color{0.05f, 0.06f, 0.1f, 1}, "", false);
    Image& fill = AddImage(Stretch(bar, "Fill", 3), Color{0.4f, 0.85f, 0.3f, 1}, "", false);
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = 0;
    Text& cards = AddText(Stretch(bar, "Cards"), "", 26);
    Image& full =
        AddImage(Child(bar, "Full", {1, 0.5f}, {40, 0}, {36, 36}), Color{1, 0.85f, 0.2f, 1}, "", false);
    Button& close =
        AddButton(Child(panel, "BtnClose", {0.5f, 0}, {0, 24}, {200, 64}), "OK", Color{0.2f, 0.5f, 0.9f, 1});

    PopupOpenHeroCard& popup = root.gameObject().AddComponent<PopupOpenHeroCard>();
    popup.transContent = panel;
    popup.btnClose = close;
    popup.imgAvatar = avatarImage;
    popup.imgCardBar = fill;
    popup.imgFull = full;
    popup.tmpHeroCard = cards;
    popup.tmpHeroCardAmount = amount;
    popup.tmpHeroLevel = level;
    popup.tmpHeroName = name;
    // The handler tests its Ref before the call, so a click that arrives after the popup is gone
    // does nothing.
    close.onClick.Add([self = Ref<PopupOpenHeroCard>(&popup)] {
        if (self) self->OnHide();
    });
    return popup;
}

void PopupOpenHeroCard::SetData(GSProgressionRewardData data) {
    PopupScreenData::SetData(data);
    heroId = data.heroId;
    heroCard = data.rewardValue;
    // Everything from an earlier reward is cleared first: without a mirror or hero data the popup
    // then shows level 1 and a full bar instead of the previous hero's numbers.
    heroData.reset();
    cardsBefore = 0;
    cardsRequired = 0;
    int heroLevel = 1;
    UIDataMgr* mirror = UIDataMgr::Of(world());
    if (mirror && mirror->heroesData) {
        heroData = mirror->heroesData->GetHeroData(static_cast<HeroType>(heroId));
        cardsBefore = heroData->gsData->heroCard;
        heroLevel = heroData->Level();
        if (mirror->heroesUpgradeConfig) {
            HeroUpradeData next = mirror->heroesUpgradeConfig->GetHeroUpradeData(heroData->GetNextLevel());
            cardsRequired = next.IsMaxLevel() ? 0 : next.HeroCardRequired;
        }
    }
    if (imgAvatar && heroData) imgAvatar->sprite = heroData->Avatar().key;
    if (tmpHeroName && heroData) tmpHeroName->SetText(heroData->heroName);
    if (tmpHeroCardAmount) tmpHeroCardAmount->SetText(fmt::format("+{0}", heroCard));
    if (tmpHeroLevel) tmpHeroLevel->SetText(fmt::format("{0}", heroLevel));
    // Both SetData and OnShow rewind the count, so it plays in full whichever of them runs last.
    // The closing countdown is started by OnShow alone.
    remaining_ = animationTimes;
    ShowCount(1);
}

void PopupOpenHeroCard::ShowCount(float weight) {
    // weight 1: the cards before the reward; 0: after it.
    const float before = float(cardsBefore), after = float(cardsBefore + heroCard);
    // Linear blend, cut down to a whole card: with 20 cards before and a reward of 10, weight 0.5
    // gives 30 + (20 - 30) * 0.5 = 25. The clamp holds the old count while weight is above 1.
    shown_ = static_cast<int>(after + (before - after) * std::clamp(weight, 0.0f, 1.0f));
    // At the top level there is no requirement: the bar stays full.
    const float fill =
        cardsRequired > 0 ? std::clamp(float(shown_) / float(cardsRequired), 0.0f, 1.0f) : 1.0f;
    if (imgCardBar) imgCardBar->SetFillAmount(fill);
    if (imgFull) imgFull->gameObject().SetActive(fill >= 1.0f);
    if (tmpHeroCard)
        tmpHeroCard->SetText(cardsRequired > 0 ? fmt::format("{0}/{1}", shown_, cardsRequired)
                                               : fmt::format("{0}", shown_));
}

void PopupOpenHeroCard::OnShow() {
    PopupBase::OnShow();
    remaining_ = animationTimes;
    closeIn_ = showTimes;
}

void PopupOpenHeroCard::OnHide() {
    PopupBase::OnHide();
    // A zero countdown keeps Update from hiding the popup a second time when the button closed it
    // early.
    closeIn_ = 0;
}

void PopupOpenHeroCard::Update() {
    if (!IsShown()) return;
    const float dt = world().time().deltaTime;
    if (remaining_ > 0) {
        // Stopping at exactly 0 makes the last ShowCount land on the full new count, however long
        // the frame was. With the default times the bar counts for one second and rests for about
        // one more before closing.
        remaining_ = std::max(0.0f, remaining_ - dt);
        ShowCount(remaining_);
    }
    if (closeIn_ > 0) {
        closeIn_ -= dt;
        if (closeIn_ <= 0) OnHide();
    }
}

}  // namespace kestrel
