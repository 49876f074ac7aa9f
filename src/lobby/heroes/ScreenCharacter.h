#pragma once
// The hero screen: one hero at a time as its lobby model with its name, level and card
// progress, the portrait list to pick from, previous / next, and a board of tabs whose stats tab
// shows the hero's eight stats (each with a pop-up detail) and the upgrade button.
//
// Select makes the hero shown the player's selected hero through HeroSelection (mirrored at
// once, put back when the backend refuses) and goes back home. Upgrade is checked here (coins,
// cards, the top level) and decided by the backend ("UPGRADE_HERO"): only its answer changes the
// mirror and what is shown. While an upgrade waits for its answer, and at the top level, the
// upgrade button takes no presses.
//
// Browsing: previous / next and the portrait list move the same position in the hero order
// (heroes that are part of the game, in content order).
#include "data/HeroDataModel.h"
#include "data/ResponseUpgradeHero.h"
#include "lobby/framework/ScreenBase.h"
#include "lobby/framework/UITabButton.h"
#include "lobby/framework/UITabContent.h"
#include "lobby/heroes/HeroUpgradeCheck.h"
#include "platform/base/Event.h"
#include "platform/core/Ref.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kestrel {

class Button;
class GameObject;
class Image;
class RectTransform;
class ScreenCharacter;
class Text;
class UIHeroModel;
class UIStatItem;

class UICharacterSelectItem : public Component {
public:
    Ref<Image> frame, avatar;
    Ref<GameObject> lockIcon;
    Ref<Button> btnSelect;
    HeroType heroType = HeroType::None;
    std::shared_ptr<HeroDataModel> HeroData;
    bool IsHighlighted = false;

    void SetHighlighted(bool on);
};

class UICharacterSelect : public Component {
public:
    static constexpr float kItemWidth = 96;

    Ref<ScreenCharacter> screenCharacter;
    std::vector<Ref<UICharacterSelectItem>> arrUICharacterSelectItems;
    std::map<HeroType, Ref<UICharacterSelectItem>> dicUICharacterSelectItems;
    HeroType SelectHeroType = HeroType::None;

    // One item per hero that is part of the game; a second item of a type is not registered.
    void Init(const std::vector<std::shared_ptr<HeroDataModel>>& heroes);
    // Unlocked heroes first, then by type; lock icons from the current data.
    void Refresh();
    // Highlights the item of `type` (only the screen calls this).
    void Select(HeroType type);
    // The items' hero types in the order shown.
    std::vector<HeroType> Order() const;
};

class UIScreenCharacterTabButton : public UITabButton {
public:
    Ref<GameObject> normalTab, selectedTab;
    void IsSelected(bool selected) override;
};

class UIScreenCharacterTabContent : public UITabContent {
public:
    Ref<ScreenCharacter> screenCharacter;
    virtual void OnInit(ScreenCharacter& screen) { screenCharacter = &screen; }
    void OnShowTab() override;
    void OnHideTab() override;
};

// No content of its own yet.
class UIScreenCharacterTabSkinsContent : public UIScreenCharacterTabContent {};

class UIScreenCharacterTabStatsContent : public UIScreenCharacterTabContent {
public:
    static constexpr const char* UPGRADE_LEVEL_FORMAT = "UPGRADE TO POWER LEVEL {0}";
    static constexpr const char* MAX_LEVEL_FORMAT = "MAX";

    Ref<GameObject> lockUI, unlockUI;
    Ref<Button> btnUpgrade, btnStatBackground;
    Ref<Text> tmpCoin, tmpUpgradeLevel;
    std::vector<Ref<UIStatItem>> statItems;  // skill, health, damage, speed, range, bomb, long gun, shotgun
    std::shared_ptr<HeroDataModel> cachedHeroData;
    HeroUpgradeCheck check;

    void OnInit(ScreenCharacter& screen) override;
    void OnHeroChange(const std::shared_ptr<HeroDataModel>& hero);
    void CloseDetails();
    // The upgrade button takes presses: an unlocked hero below the top, no upgrade waiting.
    bool UpgradeEnabled() const;
    void RefreshUpgradeButton();
};

class ScreenCharacter : public ScreenBase {
public:
    static constexpr const char* HERO_LEVEL_FORMAT = "lv.{0}";
    static constexpr const char* NO_COIN = "You don't have enough coin";
    static constexpr const char* NO_CARD = "You don't have enough hero card";

    enum class UpgradeResult { Sent, Pending, Locked, AtTop, NoCoin, NoCard, Offline };
    // ok: status 200; the backend's answer (statusCode 0 when the request itself failed).
    using UpgradeDone = std::function<void(bool ok, const ResponseUpgradeHero& answer)>;

    Ref<Button> btnBack, btnPrev, btnNext, btnSelect;
    Ref<GameObject> uiHeroCardAndLevel;
    Ref<Text> tmpHeroLevel, tmpHeroCard, txtHeroName;
    Ref<Image> imgHeroCard;
    Ref<GameObject> imgHeroCardFull;
    Ref<UICharacterSelect> characterSelect;
    Ref<UIScreenCharacterTabStatsContent> statsTab;
    Ref<UIHeroModel> curHero;
    int curCharacterIndex = 0;
    HeroType curHeroType = HeroType::None;
    std::map<int, HeroType> dictionaryHeroTypeByIndex;
    std::map<HeroType, std::shared_ptr<HeroDataModel>> dictionaryHeroDataModel;
    float animationTimes = 0.25f;

    Event<const std::shared_ptr<HeroDataModel>&> OnHeroChange;
    Event<const std::shared_ptr<HeroDataModel>&> OnHeroUpgradeSuccess;
    Event<const std::shared_ptr<HeroDataModel>&> OnHeroUpgradeFail;

    static ScreenCharacter& Build(RectTransform& container);

    std::string GetScreenType() const override { return "ScreenCharacter"; }
    void OnInitiate(UIManager& owner) override;
    void OnShow() override;
    void OnHide() override;

    // Browsing.
    void Next();
    void Prev();
    // Shows `type` (false when it is not part of the game).
    bool ShowHero(HeroType type);
    std::shared_ptr<HeroDataModel> CurrentHero() const;
    bool CurrentUnlocked() const;

    // The select button: the hero shown becomes the selected one, then home.
    void SelectCurrent(std::function<void(bool ok, std::uint8_t selected)> done = {});
    // The upgrade button: the toasts for missing coins or cards, else Upgrade.
    UpgradeResult UpgradeButton(UpgradeDone done = {});
    // Sends "UPGRADE_HERO" for the hero shown, unless one is waiting or the checks fail.
    UpgradeResult Upgrade(UpgradeDone done = {});
    bool upgradePending() const { return upgradePending_; }
    void Back();

    void LateUpdate() override;

private:
    void HandleHeroChange(const std::shared_ptr<HeroDataModel>& hero);
    void ReplaceModel(const std::shared_ptr<HeroDataModel>& hero, bool unlocked);
    void RaiseChange();
    bool upgradePending_ = false;
    Ref<RectTransform> rtHero;
};

}  // namespace kestrel
