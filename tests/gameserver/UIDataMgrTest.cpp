/*
 * Tests how the client's account mirror takes in what the backend sends: sign-in snapshots, gem
 * balances, battle results, upgrades and opened boxes. Each test first signs in with a small
 * snapshot, then applies further data and reads the mirror back. A sign-in puts a new user record
 * in place, while hero entries are updated where they are, so a hero entry fetched earlier still
 * shows later changes. The tests also count the events raised, since a refused or repeated update
 * must not raise one.
 */
#include "gameserver/UIDataMgr.h"

#include "GameServerWorld.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

namespace kestrel::test {

namespace {
// Builds a sign-in reply with 100 coins, 10 gems, hero 1 selected and box 2 in slot 0. A hero row
// starts with index, level and cards: {1, 4, 7, 0} is hero 1 at level 4 with 7 cards.
GSAuthenticateData Snapshot(std::vector<GsHeroData> heroes) {
    GSAuthenticateData data;
    data.userData.coin = 100;
    data.userData.gem = 10;
    data.userData.heroSelectedId = 1;
    data.heroesData = std::move(heroes);
    data.boxesData = {GSBoxData{2, 0, 0, false}};
    return data;
}
}  // namespace

// gs must come before mirror, which is bound to the mirror inside it.
struct UIDataMgrTest : ::testing::Test {
    GameServerWorld gs;
    UIDataMgr& mirror = *gs.mirror;
};

TEST_F(UIDataMgrTest, AVerifiedPurchaseShowsTheBackendsBalance) {
    mirror.DecompressAuthenData(Snapshot({}));
    // The client's own pack table says 200 for this pack; the backend's figure is what counts.
    mirror.shopConfigs->dicShopGemItemData[1].gem = 999;
    std::vector<int> raised;
    mirror.userDataChanged.Add([&](const GSUserData& d) { raised.push_back(d.gem); });
    EXPECT_TRUE(mirror.ApplyGemBalance(610));
    EXPECT_EQ(mirror.userData->gem, 610);
    EXPECT_EQ(raised, std::vector<int>{610}) << "the top bar follows";
    // The balance arrives as 64 bits but has to fit a non-negative int. The two values lie just
    // outside that range: -1 and 2147483648. Adding 1 to INT32_MAX is done in 64 bits, so the test
    // itself does not overflow.
    for (std::int64_t bad : {std::int64_t{-1}, std::int64_t{INT32_MAX} + 1}) {
        EXPECT_FALSE(mirror.ApplyGemBalance(bad)) << bad;
        EXPECT_EQ(mirror.userData->gem, 610) << bad;
    }
    // The refused balances raised no event; the one counted is that of 610.
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(UIDataMgrTest, SignInReplacesTheRecordAndOnlyEverAddsHeroes) {
    mirror.DecompressAuthenData(Snapshot({{1, 4, 7, 0}, {2, 2, 0, 0}}));
    auto first = mirror.userData;
    // The config and the mirror must point to the same record, not to equal copies, so each
    // sign-in has to set both.
    EXPECT_EQ(gs.config->userData, first);
    // This flag is set on the client between two sign-ins. The second sign-in refreshes the slot's
    // box but must leave the flag alone.
    mirror.boxConfigs->gsBoxDataArray[0].show = true;

    mirror.DecompressAuthenData(Snapshot({{1, 5, 0, 0}}));
    EXPECT_NE(mirror.userData, first) << "a new record each time";
    EXPECT_EQ(gs.config->userData, mirror.userData);
    auto tom = mirror.heroesData->GetHeroData(HeroType::Tom);
    auto jenny = mirror.heroesData->GetHeroData(HeroType::Jenny);
    EXPECT_EQ(tom->Level(), 5);
    EXPECT_TRUE(jenny->hasData) << "a hero missing from the reply stays as it was";
    EXPECT_EQ(jenny->Level(), 2);
    EXPECT_FALSE(mirror.heroesData->GetHeroData(HeroType::Guzo)->hasData);
    EXPECT_TRUE(mirror.boxConfigs->gsBoxDataArray[0].show) << "the slot's new flag is kept";
    EXPECT_EQ(mirror.boxConfigs->gsBoxDataArray[0].boxId, 2);

    // InitData is what clears the heroes: Jenny outlived the second sign-in, but not this.
    mirror.InitData();
    EXPECT_FALSE(mirror.heroesData->GetHeroData(HeroType::Jenny)->hasData);
}

TEST_F(UIDataMgrTest, BattleResultIsAppliedOnceAndOnlyWhenPresent) {
    mirror.DecompressAuthenData(Snapshot({{1, 1, 0, 0}}));
    int raised = 0;
    mirror.battleEndApplied.Add([&](const GSBattleEnd&) { ++raised; });

    // A GSBattleEnd starts out marked empty, so one that was never filled is refused and unlocks
    // nothing.
    GSBattleEnd none;
    EXPECT_FALSE(mirror.ApplyBattleEnd(none));
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(mirror.leagueConfigs->checkPoints[1].isUnlocked);

    GSBattleEnd result;
    result.isEmpty = false;
    result.coin = 30;
    // The server counts points from 0 and the client's lists have one entry before them, so point
    // 0 unlocks checkPoints[1].
    result.leaguesData = {{0, 0}};
    result.heroesLeague = {{0, 0}};
    result.boxDetail = GSBoxData{2, 1, 0, false};
    const int coins = mirror.userData->coin;
    EXPECT_TRUE(mirror.ApplyBattleEnd(result));
    // Applying marks the caller's result as empty. That mark is what makes the second call with
    // the same object return false.
    EXPECT_TRUE(result.isEmpty);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(mirror.leagueConfigs->checkPoints[1].isUnlocked);
    EXPECT_TRUE(mirror.masteryConfigs->GetCheckPoints(1)->at(1).isUnlocked) << "the selected hero's track";
    EXPECT_TRUE(mirror.boxConfigs->gsBoxDataArray[1].show);
    EXPECT_EQ(mirror.userData->coin, coins) << "the sign-in before the menu brings the coins";
    EXPECT_FALSE(mirror.ApplyBattleEnd(result));
    EXPECT_EQ(raised, 1);
}

TEST_F(UIDataMgrTest, AcceptedUpgradeCopiesTheAccountAndRaisesTheHero) {
    mirror.DecompressAuthenData(Snapshot({{2, 1, 20, 3}}));
    ResponseUpgradeHero reply;
    reply.statusCode = 200;
    reply.playerData.coin = 40;
    reply.playerData.gem = 10;
    reply.playerData.trophies = 999;  // only coins and gems are taken
    // The hero's row is taken as the reply gives it, so the 20 cards held before become 0 and the
    // level becomes 2.
    reply.heroData = GsHeroData{2, 2, 0, 3};
    mirror.ApplyUpgrade(reply);
    EXPECT_EQ(mirror.userData->coin, 40);
    EXPECT_EQ(mirror.userData->trophies, 0);
    auto jenny = mirror.heroesData->GetHeroData(HeroType::Jenny);
    EXPECT_EQ(jenny->Level(), 2);
    EXPECT_EQ(jenny->gsData->heroCard, 0);

    // One box can bring a new hero and cards for another. The cards are added to what the hero
    // holds: 0 + 6 = 6 for hero 2.
    GSOpenBox box;
    box.heroIdNew = 3;
    box.heroIdReceivedCard = 2;
    box.cardNumReceived = 6;
    mirror.ApplyOpenedBox(box);
    EXPECT_TRUE(mirror.heroesData->GetHeroData(HeroType::Guzo)->hasData);
    EXPECT_EQ(jenny->gsData->heroCard, 6);
}

}  // namespace kestrel::test
