#pragma once
// The progression screen: the league track (following the player's trophies) and each hero's
// mastery track (following that hero's trophies) in recycled horizontal lists, in tabs with an
// empty ranking tab; claiming the points the backend has unlocked and showing their rewards.
//
// A claim is sent only for a point that is unlocked, not claimed and not already being
// claimed; anything else, and any answer but 200, changes nothing but a message (a toast).
// A 200 marks the point claimed and applies the reward: coins and gems to the mirror (the top
// bar counts them), cards through the hero-card popup, a box through "OPEN_BOX" with its id.
#include "data/CheckPoint.h"
#include "data/GSOpenBox.h"
#include "data/GSProgressionRewardData.h"
#include "foundation/HeroType.h"
#include "lobby/framework/ScreenBase.h"
#include "lobby/framework/UITabContent.h"
#include "platform/base/Event.h"
#include "platform/core/Ref.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class Button;
class Image;
class ModelStage;
class ProgressionConfigs;
class RectTransform;
class ScreenProgression;
class ScrollView;
class Text;
class UIDataMgr;
class UIHeroModel;
class UIManager;
class World;

// What became of one claim.
struct TrackClaim {
    bool ok = false;      // the backend granted the reward
    int status = 0;       // the backend's status code; 0 when it was not asked or did not answer
    std::string message;  // what the player was told
    GSProgressionRewardData reward;
    int kind = 0;            // reward kind (1 coins .. 9 legendary box)
    bool boxOpened = false;  // a box reward was opened (box holds its content)
    GSOpenBox box;
};
using TrackClaimDone = std::function<void(const TrackClaim&)>;

// One point of a track in a list row.
class UIScreenProgressionItem : public Component {
public:
    Ref<Text> tmpTrophies, tmpReward, tmpLeagueID;
    Ref<Image> imgReward, imgRewardClaim, imgPointNormal, imgPointUnlock, imgProgressBar, imgBackground;
    std::vector<Ref<Image>> imgProgressBarRounds;
    Ref<RectTransform> league;  // the league label group (league track only)
    Ref<Image> particleForeground, particleBackground;
    Ref<Button> btnReward;
    CheckPoint checkPoint, nextCheckPoint;
    bool hasCheckPoint = false, hasNextCheckPoint = false;
    int currentTrophies = 0;
    int index = -1;
    std::function<void(const CheckPoint&)> onClaim;

    // A row for a horizontal list (the view sizes it).
    static UIScreenProgressionItem& Build(RectTransform& content, bool leagueTrack);
    // Shows list index `index` of `list` against `trophies`.
    void Load(const std::vector<CheckPoint>& list, int index, int trophies, const ProgressionConfigs& looks);
    void Claim();
};

class UIScreenProgressionTabLeaguesContent : public UITabContent {
public:
    Ref<ScreenProgression> screen;
    Ref<ScrollView> list;
    Ref<Image> imageScrollViewBackground;
    Ref<Text> tmpLeagueHeader;  // "LEAGUE {0}" of the first item shown
    bool IsUpdateLeagueBackground = false;

    void OnShowTab() override;
    void OnHideTab() override;
    void Refresh();
    void LateUpdate() override;
};

class UIScreenProgressionTabMasteryContent : public UITabContent {
public:
    struct HeroItem {
        HeroType heroType = HeroType::None;
        Ref<Button> button;
        Ref<Image> frame;
        Ref<Text> trophies;
    };
    Ref<ScreenProgression> screen;
    Ref<ScrollView> list;
    Ref<Text> tmpHeroName, tmpHeroTrophies;
    Ref<RectTransform> heroPicker;
    // The hero's model (from the lobby's model pool) stands on a stage seen through rtHero.
    Ref<RectTransform> rtHero;
    Ref<ModelStage> heroStage;
    Ref<UIHeroModel> selectHero;
    std::vector<HeroItem> heroItems;
    HeroType selectedHeroType = HeroType::None;
    int selectedHeroTrophies = 0;
    Event<HeroType> OnHeroChanged;

    // The picker's items, one per hero of the game in hero data order (once).
    void BuildHeroItems(UIDataMgr& mirror);
    // Another hero restarts the list from its start; the labels and list follow the hero.
    void ChangeHero(HeroType heroType);
    void Refresh();
    void OnShowTab() override;
    void OnHideTab() override;
    // Gives the shown model back to the pool.
    void ReturnModel();
    HeroType ModelHero() const;
    void OnDestroy() override;

private:
    void ReplaceModel();
};

class ScreenProgression : public ScreenBase {
public:
    static constexpr std::uint8_t kTabLeagues = 0, kTabMastery = 1, kTabRanking = 2;
    static constexpr float kItemWidth = 190;
    // A claim whose answer has not come after this many seconds is given up (a lost reply).
    static constexpr float kClaimTimeout = 20;

    Ref<Button> btnBack;
    Ref<UIScreenProgressionTabLeaguesContent> tabLeaguesContent;
    Ref<UIScreenProgressionTabMasteryContent> tabMasteryContent;
    Ref<UITabContent> tabRankingContent;
    std::vector<Ref<Button>> tabButtons;

    static ScreenProgression& Build(RectTransform& container);
    // Adds this screen's and the hero-card popup's templates.
    static void AddTemplates(UIManager& manager);

    std::string GetScreenType() const override { return "ScreenProgression"; }
    void OnInitiate(UIManager& owner) override;
    void OnShow() override;
    void OnHide() override;
    void ShowScreenHome();
    void SelectTab(std::uint8_t tabId);

    // Claims league point `pointId` (1 .. count - 1 of the league track).
    void GetLeagueReward(int pointId, TrackClaimDone done = {});
    // Claims point `pointId` of hero `heroId`'s mastery track.
    void GetMasteryReward(int heroId, int pointId, TrackClaimDone done = {});

    bool ClaimPending(int heroId, int pointId) const { return pending_.count({heroId, pointId}) != 0; }
    // Every claim sent, once its answer came (or did not): the hero (0: the league track) and
    // what became of it. The tutorial's hints move on only on a granted claim.
    Event<int, const TrackClaim&> OnClaimFinished;
    const std::string& lastMessage() const { return lastMessage_; }
    const ProgressionConfigs& looks() const;
    UIDataMgr* mirror() const;

    void Update() override;

private:
    struct Pending {
        float deadline = 0;
        TrackClaimDone done;
    };
    using Key = std::pair<int, int>;  // hero (0: the league track), point
    void Claim(int heroId, int pointId, TrackClaimDone done);
    void Finish(const Key& key, TrackClaim claim);
    void Refuse(TrackClaimDone& done, std::string message);
    void Tell(const std::string& message);
    void ApplyGranted(const Key& key, TrackClaim claim);
    void RefreshTabs();

    std::map<Key, Pending> pending_;
    std::string lastMessage_;
};

}  // namespace kestrel
