#pragma once
// The box-opening popup: the box drops in; a tap opens it (it shakes and breaks), then the
// rewards come one card at a time, each tapped away (a new hero, the hero cards with their
// count-up, gems, coins, in that order and each only when the box holds it), and last a summary
// with every reward and the Back button. Shown with ShowPopup, then given the backend's opening
// result with SetData; every opener (home slots, shop, track rewards) does the same.
//
// While it shows, the top bar and the current screen are hidden; closing shows them again, lets
// the top bar count to the account's coins and gems and applies the hero rewards to the mirror
// (a new hero unlocked, cards added).
#include "data/GSOpenBox.h"
#include "foundation/BoxType.h"
#include "lobby/framework/PopupScreenData.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Ref.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class Button;
class GameObject;
class Image;
class ModelStage;
class UIHeroModel;
class RectTransform;
class Text;
class UIBoxModel;

class PopupOpenBox : public PopupScreenData<ScreenBase, GSOpenBox> {
public:
    enum class Stage { Box, Opening, Rewards, Summary, Closed };
    enum class Reward { Hero, HeroCard, Gems, Coins };
    static const char* RewardName(Reward reward);

    // One reward card (or summary item): a visibility group with its icon and value.
    struct Item {
        Reward kind = Reward::Coins;
        Ref<GameObject> object;
        Ref<Image> imgIcon;
        Ref<Text> tmpValue, tmpName, tmpCounter;
        Ref<Image> imgBar;
        Ref<GameObject> objFull;
        int heroId = 0, amount = 0;
        int cardsBefore = 0, cardsRequired = 0;  // hero card count-up
    };

    // The 3-D box models by kind, in boxId order (template boxId - 1).
    std::vector<Template> boxModelTemplates;
    // The box anchor: a view of the stage the box stands on.
    Ref<RectTransform> boxParent;
    Ref<ModelStage> boxStage;
    // The new hero's card: the hero's model from the lobby pool on its own stage, while shown.
    Ref<ModelStage> heroStage;
    Ref<UIHeroModel> rewardHeroModel;
    Ref<GameObject> openBoxUI, rewardBoxUI, summaryBoxUI;
    Ref<Button> btnOpenBox, btnBack;
    Ref<Text> tmpRewardAmount;
    // Under the closed box, a chip per reward it holds (hidden when it holds none of that kind):
    // the amounts, and the heroes' pictures on the hero chips.
    Ref<Text> tmpCoin, tmpGem, tmpHeroCard, tmpNewHero;
    Ref<Image> imgNewHeroIcon, imgHeroCardIcon;
    Item itemRewardHero, itemRewardHeroCard, itemRewardCoins, itemRewardGems;
    Item itemSummaryHero, itemSummaryHeroCard, itemSummaryGems, itemSummaryCoins;
    Ref<UIBoxModel> uiBoxModel;
    std::deque<Item*> queueItems;
    float countUpSeconds = 1.0f;
    // Run once each time an opened box's popup closes (after the mirror took its rewards).
    std::function<void()> onHidden;

    // `boxKinds`: the kind of each box of the box table, in boxId order.
    static PopupOpenBox& Build(RectTransform& container, const std::vector<BoxType>& boxKinds);

    std::string GetPopupType() const override { return "PopupOpenBox"; }
    void SetData(GSOpenBox data) override;
    void OnShow() override;
    void OnHide() override;

    // The player's taps: the box (once), the reward card showing, Back on the summary.
    bool PressOpen();
    bool PressReward();
    bool PressBack();

    Stage stage() const { return stage_; }
    // The rewards in the order they were shown.
    const std::vector<Reward>& shownRewards() const { return shown_; }
    const Item* CurrentItem() const { return queueItems.empty() ? nullptr : queueItems.front(); }
    // What the hero card's counter shows now ("{cards}/{required}").
    std::string HeroCardCounter() const;

    void Update() override;
    void OnDestroy() override;

private:
    void Advance(Item* finished);
    void ShowItem(Item& item);
    void HideItem(Item& item);
    void ShowRewardHero(Item& item);
    void ReturnRewardHero();
    void Sound(const std::string& name);
    void MakeBoxModel();
    Stage stage_ = Stage::Closed;
    float brokeAt_ = -1, shownAt_ = 0;
    std::vector<Reward> shown_;
};

}  // namespace kestrel
