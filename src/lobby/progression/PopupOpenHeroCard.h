#pragma once
// The hero-card reward: the hero's avatar, "+N", its level, and the card bar counting up from
// the cards before the reward to the cards after it (during the last second of animationTimes),
// over the requirement of the hero's next level. It closes itself after showTimes seconds.
#include "data/GSProgressionRewardData.h"
#include "lobby/framework/PopupScreenData.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/core/Ref.h"

#include <memory>

namespace kestrel {

class Button;
class HeroDataModel;
class Image;
class RectTransform;
class Text;

class PopupOpenHeroCard : public PopupScreenData<ScreenBase, GSProgressionRewardData> {
public:
    Ref<Button> btnClose;
    Ref<Image> imgAvatar, imgCardBar, imgFull;
    Ref<Text> tmpHeroCard, tmpHeroCardAmount, tmpHeroLevel, tmpHeroName;
    int heroId = 0;
    int heroCard = 0;       // cards of the reward
    int cardsBefore = 0;    // the hero's cards before the reward
    int cardsRequired = 0;  // for the next level (0 at the top level: the bar is full)
    std::shared_ptr<HeroDataModel> heroData;
    float animationTimes = 1;
    float showTimes = 2;

    static PopupOpenHeroCard& Build(RectTransform& container);

    std::string GetPopupType() const override { return "PopupOpenHeroCard"; }
    // Call before the cards are added to the hero: it reads the cards the hero has now.
    void SetData(GSProgressionRewardData data) override;
    void OnShow() override;
    void OnHide() override;
    void Update() override;

    // The card count the bar shows now.
    int shownCards() const { return shown_; }

private:
    void ShowCount(float weight);
    float remaining_ = 0;
    float closeIn_ = 0;
    int shown_ = 0;
};

}  // namespace kestrel
