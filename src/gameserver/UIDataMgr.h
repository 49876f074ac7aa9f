#pragma once
// The client's mirror of the account, with the lobby's content tables.
//
// The backend owns the account: the mirror is rebuilt from every sign-in reply
// (DecompressAuthenData), patched by request replies (the Apply... helpers, which the
// lobby screens call on a 200 status) and by the battle result when the menu is entered.
// Nothing here is saved on the device. Tables are filled before the component wakes
// (LoadContent or by hand); a table left empty is skipped.
#include "data/AllCommonSkills.h"
#include "data/BoughtItem.h"
#include "data/BoxConfigs.h"
#include "data/CommonSkillConfig.h"
#include "data/GSAuthenticateData.h"
#include "data/GSBattleEnd.h"
#include "data/GSOpenBox.h"
#include "data/GSProgressionRewardData.h"
#include "data/GSUserData.h"
#include "data/HeroesDataConfig.h"
#include "data/HeroesStatsConfig.h"
#include "data/HeroesUpgradeConfig.h"
#include "data/LeagueConfigs.h"
#include "data/MasteryConfigs.h"
#include "data/PrivateSkillsConfig.h"
#include "data/ResponseUpgradeHero.h"
#include "data/ShopConfigs.h"
#include "foundation/ContentSlot.h"
#include "foundation/SingletonComponent.h"
#include "platform/base/Event.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace kestrel {

// Lobby screen assets; complete in the lobby library that fills these slots.
class ProgressionConfigs;
class ScreenCharacterConfigs;
class ScreenLeaderboardConfigs;

class UIDataMgr : public SingletonComponent<UIDataMgr> {
public:
    std::shared_ptr<HeroesDataConfig> heroesData;
    std::shared_ptr<HeroesStatsConfig> heroesStatsConfig;
    std::shared_ptr<HeroesUpgradeConfig> heroesUpgradeConfig;
    ContentSlot<ProgressionConfigs> progressionConfigs;
    std::shared_ptr<LeagueConfigs> leagueConfigs;
    std::shared_ptr<MasteryConfigs> masteryConfigs;
    std::shared_ptr<BoxConfigs> boxConfigs;
    std::shared_ptr<ShopConfigs> shopConfigs;
    std::shared_ptr<PrivateSkillsConfig> privateSkillsConfig;
    std::shared_ptr<CommonSkillConfig> commonSkillConfig;
    std::shared_ptr<AllCommonSkills> allCommonSkillConfigs;
    ContentSlot<ScreenCharacterConfigs> screenCharacterConfigs;
    ContentSlot<ScreenLeaderboardConfigs> screenLeaderboardConfigs;
    std::shared_ptr<GSUserData> userData;  // null until the first sign-in
    // Boxes the backend owes the account (from the last sign-in); the lobby opens them.
    std::vector<std::int32_t> pendingBoxes;

    // The top bar follows the user record: raised after every change made here.
    Event<const GSUserData&> userDataChanged;
    // A battle result was applied: the top bar counts `coin` up, the home screen marks the
    // slot `boxDetail.index` as new.
    Event<const GSBattleEnd&> battleEndApplied;

    const std::shared_ptr<HeroesDataConfig>& HeroesData() const { return heroesData; }
    const std::shared_ptr<GSUserData>& UserData() const { return userData; }
    void SetUserData(std::shared_ptr<GSUserData> data) { userData = std::move(data); }

    // Fills the tables from the content folder; throws ContentError naming the file and field.
    void LoadContent(const std::filesystem::path& contentDir);

    // Registered instance only: kept across scene loads.
    void Initiate() override;
    // Builds the lookups of the tables present; afterwards every hero is locked at level 1.
    void InitData();
    // Rebuilds the mirror from a sign-in reply: user record (a new object, also the global
    // settings' userData), owned heroes, league and mastery points, box slots, daily offers.
    void DecompressAuthenData(const GSAuthenticateData& data);
    // A store purchase the backend verified: the account's gems are the balance it answered
    // with (never a figure worked out here), and the top bar follows. False without an account
    // or for a negative balance, which changes nothing.
    bool ApplyGemBalance(std::int64_t gem);
    // Applies a battle result that is not empty: league points, the selected hero's mastery
    // points, then battleEndApplied; the record is marked empty. False when it was empty.
    bool ApplyBattleEnd(GSBattleEnd& result);

    // --- patches after a 200 reply
    // Purchases and box openings: the user record is replaced (the world's settings keep theirs).
    void ApplyPlayerData(const GSUserData& playerData);
    // An accepted upgrade: coins and gems copied, the hero raised and its record copied.
    void ApplyUpgrade(const ResponseUpgradeHero& reply);
    // The content of an opened box once its popup closes: a new hero unlocked, cards added.
    void ApplyOpenedBox(const GSOpenBox& box);
    // A track reward of kind 1 (coins), 2 (gems) or 3 (cards for `heroId`); the reward kind.
    int ApplyReward(const GSProgressionRewardData& reward);
    // Selecting a hero is mirrored before its request is sent.
    void SetHeroSelected(std::uint8_t heroId);

private:
    void RaiseUserData();
};

}  // namespace kestrel
