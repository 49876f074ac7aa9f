#pragma once
// The trophy ranking in a recycled list, switchable between the global ranking and the
// ranking of the player's country; the player's own row is marked. Showing the screen
// downloads the selected ranking again.
#include "data/GSLeaderboardData.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <string>

namespace kestrel {

class Button;
class Image;
class RectTransform;
class ScreenLeaderboardConfigs;
class ScrollView;
class Text;
class UIManager;

// The text a player's name is drawn with: escaped, so a name with colour tags reads as typed.
std::string LeaderboardName(const std::string& userName);

class UITrophiesLeaderboardItem : public Component {
public:
    Ref<Text> tmpRank, tmpTrophyRank, tmpPlayerName, tmpClanMember, tmpClanName, tmpNation, tmpTrophies;
    Ref<Image> imgTrophy, imgNation, imgTrophies, imgBackground;
    Ref<RectTransform> trophyRankUI, visibility, ownMark;
    bool hasData = false;
    bool isOwn = false;
    GSLeaderboardData gsData;

    static UITrophiesLeaderboardItem& Build(RectTransform& content);
    // Shows `entry` (or nothing, when `found` is false); `own` marks the player's row.
    void Load(bool found, const GSLeaderboardData& entry, bool own, const ScreenLeaderboardConfigs& configs);
};

class ScreenLeaderboard : public ScreenBase {
public:
    static constexpr float kRowHeight = 76;
    // A download not answered within this many seconds is given up (its error was logged).
    static constexpr float kDownloadTimeout = 20;

    Ref<Button> btnBack, btnGlobal, btnLocal;
    Ref<Text> tmpGlobal, tmpLocal, tmpStatus;
    Ref<Image> bgGlobal, bgLocal;
    Ref<ScrollView> list;
    bool IsGlobal = true;
    bool IsLocal = false;
    bool isReload = false;  // a download is on its way

    static ScreenLeaderboard& Build(RectTransform& container);
    static void AddTemplates(UIManager& manager);

    std::string GetScreenType() const override { return "ScreenLeaderboard"; }
    void OnShow() override;
    void OnHide() override;
    void Update() override;
    void ShowScreenHome();

    // Selects a ranking and downloads it; `loaded` gets the number of entries once the list
    // shows them, or -1 when the download failed (the list keeps what it had).
    void ShowGlobal(std::function<void(int)> loaded = {});
    void ShowLocal(std::function<void(int)> loaded = {});

    // The store (the mirror's, made when it has none).
    const std::shared_ptr<ScreenLeaderboardConfigs>& configs();
    // The entry shown for list index i of the selected ranking; false when there is none.
    bool EntryAt(int index, GSLeaderboardData& out);
    // The player's account id (empty before sign-in).
    std::string OwnUserId() const;
    std::string OwnCountry() const;

private:
    void Select(bool global);
    void Download(bool global, std::function<void(int)> loaded);
    void Loaded(int request, bool global, int count);
    std::shared_ptr<ScreenLeaderboardConfigs> configs_;
    // The latest download: answers of earlier ones only fill their store.
    int request_ = 0;
    float deadline_ = 0;
    std::function<void(int)> loaded_;
};

}  // namespace kestrel
