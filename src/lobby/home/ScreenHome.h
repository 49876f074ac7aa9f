#pragma once
// The lobby's central screen: the player's name, the selected hero standing in the middle (its
// model is drawn by the lobby camera behind the screen), the current league with a strip of its
// trophy check points, the trophy count, the three box slots, the battle button's place and the
// buttons to the other screens (the "Coming Soon" toast for screens this build does not have).
//
// The league strip, league number and trophies show the account as it was on lobby entry: they
// are laid out once per lobby scene (OnInitiate).
#include "data/GSBoxData.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kestrel {

class Button;
class GameObject;
class RectTransform;
class Text;
class UIBoxItem;
class UIHeroSelected;
class UILeagueItem;

class ScreenHome : public ScreenBase {
public:
    static constexpr float kStripWidth = 640;
    static constexpr float kStripItemHeight = 30;

    Ref<Button> btnBattle;
    Ref<RectTransform> battleArea;  // where the matchmaking button and its timer sit
    Ref<UIHeroSelected> uiHeroSelected;
    Ref<Text> txtUserName, tmpLeague, tmpTrophies;
    Ref<RectTransform> leagueItemParent;
    std::vector<Ref<UILeagueItem>> leagueItems;
    Ref<RectTransform> boxItemParent;
    std::vector<Ref<UIBoxItem>> boxItems;
    float boxAnimationTimes = 0.5f;
    std::uint8_t currentHeroUsing = 1;

    std::uint8_t HeroUsing() const { return currentHeroUsing; }

    // Makes the battle button inside the battle area and returns its Button (the matchmaking
    // button of the scene flow); unset, a plain "BATTLE" button stands there.
    using BattleButtonFactory = std::function<Button*(RectTransform& battleArea)>;

    // Builds the screen under the manager's screen container.
    static ScreenHome& Build(RectTransform& container, const BattleButtonFactory& battleButton = {});

    std::string GetScreenType() const override { return "ScreenHome"; }
    void OnInitiate(UIManager& owner) override;
    void OnShow() override;
    void OnHide() override;

    void ShowScreenCharacter();
    void ShowScreenProgression();
    void ShowScreenShop();
    void ShowScreenLeaderboard();
    void ShowPopupCommingSoon();
    void Battle();
    // After a battle: the slot the won box went to plays its drop-in (nothing for box id 0).
    void OnShowBattle(const GSBoxData& boxDetail);

    // The strip as laid out: the items in use, in order.
    std::vector<UILeagueItem*> ShownLeagueItems() const;
    int battles() const { return battles_; }

private:
    void InitBoxes();
    void InitLeagueStrip();
    UILeagueItem& LeagueItem(std::size_t index);
    int battles_ = 0;
};

}  // namespace kestrel
