/*
 * Builds the lobby's tables from content files, then writes the backend's replies into an account
 * record and those tables. LoadContent or the owner fills the tables, InitData builds their
 * lookups, and a sign-in comes after that, since InitData leaves the heroes locked at level 1.
 * Later patches edit the user record in place or swap it for a new one, and RaiseUserData tells
 * listeners.
 */
#include "gameserver/UIDataMgr.h"

#include "data/ContentLoader.h"
#include "data/HeroContent.h"
#include "foundation/KestrelConfig.h"

#include <cstdint>
#include <map>
#include <string>

namespace kestrel {

// The tables are read and checked in locals and moved into the members at the end, so a throw on
// the way leaves the earlier tables untouched.
void UIDataMgr::LoadContent(const std::filesystem::path& contentDir) {
    ContentLoader loader(contentDir);
    auto leagues =
        std::make_shared<kestrel::LeagueConfigs>(loader.Load<kestrel::LeagueConfigs>("leagues.json"));
    leagues->Validate("leagues.json");
    auto mastery =
        std::make_shared<kestrel::MasteryConfigs>(loader.Load<kestrel::MasteryConfigs>("mastery.json"));
    // The check points come as text inside the mastery table; they are unpacked before Validate so
    // that it sees them. A parse error is rethrown as ContentError with the file and field in
    // front.
    try {
        mastery->FillFromText(mastery->checkPointsTextAsset);
    } catch (const json::JsonError& e) {
        throw ContentError(std::string("mastery.json: checkPointsTextAsset.") + e.what());
    }
    mastery->Validate("mastery.json");
    auto boxes = std::make_shared<kestrel::BoxConfigs>(loader.Load<kestrel::BoxConfigs>("boxes.json"));
    boxes->Validate("boxes.json");
    // The boxes are checked and initialised before the shop, whose validation takes them as an
    // argument.
    boxes->OnInit();
    auto shop = std::make_shared<kestrel::ShopConfigs>(loader.Load<kestrel::ShopConfigs>("shop.json"));
    shop->Validate("shop.json", *boxes);
    HeroContent heroes = LoadHeroContent(contentDir);

    leagueConfigs = std::move(leagues);
    masteryConfigs = std::move(mastery);
    boxConfigs = std::move(boxes);
    shopConfigs = std::move(shop);
    heroesData = heroes.heroesData;
    heroesStatsConfig = heroes.heroesStats;
    heroesUpgradeConfig = heroes.heroesUpgrade;
    privateSkillsConfig = heroes.privateSkills;
    allCommonSkillConfigs = heroes.commonSkills;
}

void UIDataMgr::Initiate() {
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

void UIDataMgr::InitData() {
    if (heroesData) heroesData->InitDic();
    if (heroesStatsConfig) heroesStatsConfig->InitDic();
    if (heroesUpgradeConfig) heroesUpgradeConfig->InitDic();
    if (masteryConfigs) {
        masteryConfigs->InitiateData();
        masteryConfigs->OnInit();
    }
    if (boxConfigs) {
        // After LoadContent this is the second OnInit on the same boxes, so it must stay
        // repeatable.
        boxConfigs->InitiateData();
        boxConfigs->OnInit();
    }
    if (leagueConfigs) leagueConfigs->InitiateData();
    if (shopConfigs) shopConfigs->OnInit();
    if (privateSkillsConfig) privateSkillsConfig->InitDic();
    screenCharacterConfigs.Initiate();
    screenLeaderboardConfigs.Initiate();
}

void UIDataMgr::DecompressAuthenData(const GSAuthenticateData& data) {
    userData = std::make_shared<GSUserData>(data.userData);
    if (heroesData) heroesData->AddGsDatas(data.heroesData);
    if (leagueConfigs) leagueConfigs->AddGSData(data.leaguesData);
    if (masteryConfigs) masteryConfigs->AddGSData(data.heroesLeague);
    if (boxConfigs) boxConfigs->AddGSBoxDataArray(data.boxesData);
    pendingBoxes = data.pendingBoxes;
    // Settings share this very object: in-place edits such as ApplyGemBalance show there too,
    // until ApplyPlayerData puts a new object here.
    if (KestrelConfig* settings = KestrelConfig::Of(world())) settings->userData = userData;
    // The conditional yields a temporary copy of the boxes that dies with this statement, so the
    // shop must not keep a reference to it.
    if (shopConfigs) shopConfigs->AddGSDailyReward(data.dailyReward, boxConfigs ? *boxConfigs : kestrel::BoxConfigs{});
    RaiseUserData();
}

bool UIDataMgr::ApplyGemBalance(std::int64_t gem) {
    // The upper bound guards the narrowing below: 2147483647 is taken, 2147483648 is refused and
    // changes nothing.
    if (!userData || gem < 0 || gem > INT32_MAX) return false;
    userData->gem = static_cast<std::int32_t>(gem);
    RaiseUserData();
    return true;
}

bool UIDataMgr::ApplyBattleEnd(GSBattleEnd& result) {
    if (result.isEmpty) return false;
    if (leagueConfigs) leagueConfigs->AddGSData(result.leaguesData);
    // The points are booked on the hero selected at this moment, so apply the result before the
    // selection changes.
    if (masteryConfigs && userData)
        masteryConfigs->AddGSData(GSMasteryCheckPointData{userData->heroSelectedId, result.heroesLeague});
    const int slot = result.boxDetail.index;
    // A box id of 0 means no box was won; the index comes from the reply and is checked before it
    // is used on the array.
    if (boxConfigs && result.boxDetail.boxId != 0 && slot >= 0 && slot < kestrel::BoxConfigs::kSlotCount)
        boxConfigs->gsBoxDataArray[static_cast<std::size_t>(slot)].show = true;
    battleEndApplied.Invoke(result);
    // Marked after the handlers have read the record; a second call with it then returns false and
    // adds nothing twice.
    result.isEmpty = true;
    return true;
}

void UIDataMgr::ApplyPlayerData(const GSUserData& playerData) {
    userData = std::make_shared<GSUserData>(playerData);
    RaiseUserData();
}

void UIDataMgr::ApplyUpgrade(const ResponseUpgradeHero& reply) {
    if (userData) {
        userData->coin = reply.playerData.coin;
        userData->gem = reply.playerData.gem;
    }
    if (heroesData) {
        std::shared_ptr<HeroDataModel> model =
            heroesData->GetHeroData(static_cast<HeroType>(reply.heroData.HeroTypeId()));
        // The level step comes first and the reply's figures are written over it, so the backend's
        // level is the one that stays.
        model->UpgradeLevel();
        model->gsData->heroLevel = reply.heroData.heroLevel;
        model->gsData->heroCard = reply.heroData.heroCard;
        model->gsData->trophies = reply.heroData.trophies;
    }
    RaiseUserData();
}

void UIDataMgr::ApplyOpenedBox(const GSOpenBox& box) {
    if (!heroesData) return;
    // Id 0 stands for no hero in both fields. The unlock goes first, so a hero that is both new
    // and given cards is unlocked before the cards are added.
    if (box.heroIdNew != 0) heroesData->GetHeroData(static_cast<HeroType>(box.heroIdNew))->Unlock();
    if (box.heroIdReceivedCard != 0)
        heroesData->GetHeroData(static_cast<HeroType>(box.heroIdReceivedCard))
            ->AddHeroCard(box.cardNumReceived);
}

int UIDataMgr::ApplyReward(const GSProgressionRewardData& reward) {
    const int kind = reward.GetRewardType();
    // Rewards are added to the current figures, not set: 40 gems and a reward of 10 give 50. Call
    // this once per reward.
    if (kind == 1 && userData) userData->coin += reward.rewardValue;
    if (kind == 2 && userData) userData->gem += reward.rewardValue;
    if (kind == 3 && heroesData)
        heroesData->GetHeroData(static_cast<HeroType>(reward.heroId))->AddHeroCard(reward.rewardValue);
    // Cards leave the user record alone, so kind 3 raises no event. The kind is returned even when
    // the record or table it needs is absent.
    if (kind == 1 || kind == 2) RaiseUserData();
    return kind;
}

void UIDataMgr::SetHeroSelected(std::uint8_t heroId) {
    if (userData) userData->heroSelectedId = heroId;
}

void UIDataMgr::RaiseUserData() {
    // A handler may replace the record; the one raised stays alive meanwhile.
    if (std::shared_ptr<GSUserData> current = userData) userDataChanged.Invoke(*current);
}

}  // namespace kestrel
