/*
 * Tests the client's request managers against a fake backend, from the request an operation sends
 * to the effect of its reply. The usual course is to call a manager, hand the fake a reply with
 * Answer, step the world with Frame and then look at what the callbacks or the account mirror
 * received. The fake keeps a list of the calls made to it, so a test can tell from its length
 * whether a step sent something. The managers share one world, and through it the same backend and
 * mirror, which is how a reply to one request can change the account or set off another request.
 */
#include "GameServerWorld.h"
#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/GSHeroesMgrAPI.h"
#include "gameserver/GSLeaderboardMgrAPI.h"
#include "gameserver/GSPlayerMgrAPI.h"
#include "gameserver/GSProgressionMgrAPI.h"
#include "gameserver/GSShopMgrAPI.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrel::test {

// gs has to stay the first member: members are initialised in the order of declaration, and each
// reference below is filled by calling Add on it.
struct RequestManagersTest : ::testing::Test {
    GameServerWorld gs;
    GSHeroesMgrAPI& heroes = gs.Add<GSHeroesMgrAPI>();
    GSBoxMgrAPI& boxes = gs.Add<GSBoxMgrAPI>();
    GSShopMgrAPI& shop = gs.Add<GSShopMgrAPI>();
    GSPlayerMgrAPI& player = gs.Add<GSPlayerMgrAPI>();
    GSLeaderboardMgrAPI& boards = gs.Add<GSLeaderboardMgrAPI>();
    GSProgressionMgrAPI& progression = gs.Add<GSProgressionMgrAPI>();
};

TEST_F(RequestManagersTest, EachOperationSendsItsKeyAndAttributes) {
    using J = nlohmann::json;
    // The send function runs one operation; the other members are what the fake must have recorded
    // for it. The attributes are compared as whole JSON values, so an extra attribute fails the
    // case just as a missing one does.
    struct Case {
        std::function<void()> send;
        const char* kind;
        const char* key;
        J attributes;
    };
    // A box opened from a slot goes out with 100 added to its id: FromSlot(2, 3, true) becomes
    // boxID 103, index 2, byGem 1. Plain(5) keeps the id 5 and sends index 0. The flag travels as
    // the number 1 or 0, not as a JSON boolean.
    const std::vector<Case> cases = {
        {[&] { heroes.SelectHero(3); }, "event", "SET_HERO_SELECTED", {{"heroId", 3}}},
        {[&] { heroes.UpgradeHero({2}, {}); }, "event", "UPGRADE_HERO", {{"heroId", 2}}},
        {[&] { heroes.AddHeroCard(2, 10); }, "event", "ADD_HERO_CARD", {{"heroId", 2}, {"cardNum", 10}}},
        {[&] {
             // The slot comes before the box here: {1, 4} is sent as index 1 and boxId 4.
             boxes.CountdownBox({1, 4}, {});
         },
         "event",
         "COUNTDOWN_BOX_OPEN",
         {{"boxId", 4}, {"index", 1}}},
        {[&] { boxes.OpenBox(RequestOpenBox::FromSlot(2, 3, true), {}); },
         "event",
         "OPEN_BOX",
         {{"boxID", 103}, {"index", 2}, {"byGem", 1}}},
        {[&] { boxes.OpenBox(RequestOpenBox::Plain(5), {}); },
         "event",
         "OPEN_BOX",
         {{"boxID", 5}, {"index", 0}, {"byGem", 0}}},
        {[&] { progression.GetRewardOfLeagues({3}, {}); },
         "event",
         "GET_REWARD_OF_LEAGUES",
         {{"pointId", 3}}},
        {[&] {
             // The hero comes before the point: {2, 4} is sent as heroId 2 and pointId 4.
             progression.GetRewardOfMastery({2, 4}, {});
         },
         "event",
         "GET_REWARD_LEAGUE_OF_HERO",
         {{"pointId", 4}, {"heroId", 2}}},
        {[&] { shop.BuyDaily(2, {}); }, "event", "GET_DAILY_REWARD", {{"boxID", 2}}},
        {[&] { shop.BuyCoinPack(1, {}); }, "event", "BUY_COIN_PACK", {{"packId", 1}}},
        {[&] { shop.BuyBox(3, {}); }, "event", "BUY_CRATE", {{"crateId", 3}}},
        {[&] { boards.UpdateGlobalLeaderboard(120); }, "event", "HIGH_TROPHIES", {{"trophies", 120}}},
        {[&] { boards.UpdateLocalLeaderboard("VN", 120); },
         "event",
         "ZAWE",
         {{"country", "VN"}, {"trophies", 120}}},
        {[&] { boards.GetGlobalLeaderboard({}); },
         "leaderboard",
         "LEADERBOARD_TROPHIES",
         {{"entryCount", 100}}},
        {[&] { boards.GetLocalLeaderboard("VN", {}); },
         "leaderboard",
         "ZAMU.country.VN",
         {{"entryCount", 100}}},
        {[&] { player.EndGame(3, {}); }, "event", "ENDGAME", {{"rank", 3}}},
        {[&] { player.AddCoin({1000}); }, "event", "ADD_GOLD", {{"coin", 1000}}},
        {[&] { player.AddGem({}); }, "event", "AAA", J::object()},
        {[&] { player.AddTrophies({5}); }, "event", "ADD_TROPHIES", {{"value", 5}}},
        {[&] { player.AddBox({2}); }, "event", "ENDGAME", {{"rank", 2}}},
        {[&] { player.GetPlayerData({}); }, "event", "GET_PLAYER_DATA", J::object()},
        {[&] { player.DeletePlayer("u1", {}); }, "event", "DELETE_PLAYER", {{"userId", "u1"}}},
    };
    for (const Case& c : cases) {
        // The cases share one backend and their calls pile up, so the count is taken afresh and
        // must grow by exactly one.
        const std::size_t before = gs.backend->calls.size();
        c.send();
        // This has to be an ASSERT: had nothing been sent, last() would describe the call of an
        // earlier case, or no call at all.
        ASSERT_EQ(gs.backend->calls.size(), before + 1) << c.key;
        EXPECT_EQ(gs.backend->last().kind, c.kind) << c.key;
        EXPECT_EQ(gs.backend->last().key, c.key);
        EXPECT_EQ(gs.backend->last().attributes, c.attributes) << c.key;
    }
}

TEST_F(RequestManagersTest, RepliesReachCallersByTheirShape) {
    // Typed: an error reply is logged and never calls back.
    std::optional<ResponseUpgradeHero> upgraded;
    heroes.UpgradeHero({2}, [&](const ResponseUpgradeHero& r) { upgraded = r; });
    // Capturing starts before the reply is handed over, so that the line logged while the error is
    // handled falls within it.
    LogCapture log;
    gs.backend->Answer(FakeBackendClient::Error({{"code", "BUSY"}}));
    gs.Frame();
    EXPECT_FALSE(upgraded);
    EXPECT_TRUE(log.Contains("Error {"));
    // The variable is still empty at this point, so a value in it later can come only from the
    // second reply.
    heroes.UpgradeHero({2}, [&](const ResponseUpgradeHero& r) { upgraded = r; });
    gs.backend->Answer(
        FakeBackendClient::Response({{"statusCode", 200}, {"heroData", {{"index", 2}, {"heroLevel", 4}}}}));
    gs.Frame();
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->statusCode, 200);
    EXPECT_EQ(upgraded->heroData.heroLevel, 4);

    // Box: passed on whatever the error flag; no "response" is a failure.
    std::optional<ResponseOpenBox> opened;
    boxes.OpenBox(RequestOpenBox::Plain(1), [&](const ResponseOpenBox& r) { opened = r; });
    gs.backend->Answer(FakeBackendClient::Error({{"code", "INTERNAL"}}));
    gs.Frame();
    ASSERT_TRUE(opened);
    // With no "response" to read, the caller gets a reply whose statusCode is 0, which it can tell
    // from the 200 of a success.
    EXPECT_EQ(opened->statusCode, 0);

    // Leaderboards: an error calls nothing; an empty board is an empty list.
    std::optional<GSLeaderboardMgrAPI::Rows> rows;
    boards.GetGlobalLeaderboard([&](const GSLeaderboardMgrAPI::Rows& r) { rows = r; });
    gs.backend->Answer(FakeBackendClient::Error({{"code", "UNKNOWN_LEADERBOARD"}}));
    gs.Frame();
    EXPECT_FALSE(rows);
    boards.GetGlobalLeaderboard([&](const GSLeaderboardMgrAPI::Rows& r) { rows = r; });
    // A leaderboard reply carries its rows in a "data" array at the top of the body, beside a null
    // "error". An array without rows still has to call back, so a caller can tell an empty board
    // from a failed request.
    BackendReply empty;
    empty.httpStatus = 200;
    empty.body = {{"error", nullptr}, {"data", nlohmann::json::array()}};
    gs.backend->Answer(empty);
    gs.Frame();
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());

    // Battle end: only a non-empty "data" arrives, marked not empty.
    std::vector<GSBattleEnd> results;
    // One collector serves three requests, so the size of the list shows how many of the replies
    // got through.
    auto collect = [&](const GSBattleEnd& r) { results.push_back(r); };
    player.EndGame(1, collect);
    // This error reply carries a "data" with coins as well; the error decides, and the coins must
    // not reach the caller.
    gs.backend->Answer(FakeBackendClient::Error({{"code", "BUSY"}}, {{"data", {{"coin", 9}}}}));
    player.EndGame(1, collect);
    // A successful reply with no "data" at all is dropped too.
    gs.backend->Answer(FakeBackendClient::Ok(nlohmann::json::object()));
    player.EndGame(1, collect);
    gs.backend->Answer(FakeBackendClient::Ok({{"data", {{"coin", 9}, {"trophies", 8}}}}));
    gs.Frame();
    // One frame is enough for the three replies. The trophies of 8 checked below identify the
    // survivor as the third, as the error reply had none.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].isEmpty);
    EXPECT_EQ(results[0].coin, 9);
    EXPECT_EQ(results[0].trophies, 8);
}

// A typed request ends in exactly one of its two callbacks: the answer, or why there was none.
TEST_F(RequestManagersTest, ATypedRequestWithoutAUsableAnswerReportsItsFailure) {
    struct Case {
        const char* name;
        BackendReply reply;
        int httpStatus;  // of the failure; -1: answered
        const char* code;
    };
    // The failure keeps the HTTP status of what was received, or 0 when nothing was. A code that
    // is not a string, such as the number 5, is replaced by "ERROR". A reply with status 200 whose
    // statusCode cannot be read as a number still counts as a failure, "BAD_RESPONSE".
    const Case cases[] = {
        {"answered", FakeBackendClient::Response({{"statusCode", 200}, {"playerData", {{"coin", 7}}}}), -1,
         ""},
        {"no answer", BackendReply::Failure("UNREACHABLE", "the backend is down"), 0, "UNREACHABLE"},
        {"error reply", FakeBackendClient::Error({{"code", "NOT_ENOUGH_GEMS"}, {"message", "gems"}}), 400,
         "NOT_ENOUGH_GEMS"},
        {"error without a code", FakeBackendClient::Error({{"code", 5}}), 400, "ERROR"},
        {"unreadable response", FakeBackendClient::Response({{"statusCode", "two hundred"}}), 200,
         "BAD_RESPONSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ResponseBuyCoinPack> answers;
        std::vector<GSRequest::Failure> failures;
        // Both callbacks are given and both lists are checked afterwards, so a request that called
        // both or neither would fail.
        shop.BuyCoinPack(
            1, [&](const ResponseBuyCoinPack& r) { answers.push_back(r); },
            [&](const GSRequest::Failure& f) { failures.push_back(f); });
        EXPECT_TRUE(failures.empty()) << "nothing before the answer";
        gs.backend->Answer(c.reply);
        gs.Frame();
        if (c.httpStatus < 0) {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].playerData.coin, 7);
            EXPECT_TRUE(failures.empty());
            continue;
        }
        EXPECT_TRUE(answers.empty());
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].httpStatus, c.httpStatus);
        EXPECT_EQ(failures[0].code, c.code);
        // The JSON form of a failure has to carry the same code as the struct.
        EXPECT_EQ(failures[0].ToJson()["code"], c.code);
    }

    // No backend at all: told at once.
    World bare;
    std::vector<std::string> codes;
    // The bare world has no BackendSystem. No step follows the call, so the failure callback must
    // have run by the time SendTyped returns.
    GSRequest::SendTyped<ResponseBuyCoinPack>(
        bare, "BUY_COIN_PACK", {{"packId", 1}}, [](const ResponseBuyCoinPack&) { ADD_FAILURE(); },
        [&](const GSRequest::Failure& f) { codes.push_back(f.code); });
    EXPECT_EQ(codes, std::vector<std::string>{"NO_BACKEND"});
}

TEST_F(RequestManagersTest, BoughtCrateIsOpenedOnlyAfterItWasPaid) {
    // The record starts with 100 coins and 500 gems.
    gs.mirror->ApplyPlayerData(GSUserData{1, "Hero", 0, 100, 500, 1, 0, 1, "VN", 0});
    shop.BuyAndOpenBox(3, {}, {});
    gs.backend->Answer(FakeBackendClient::Response({{"statusCode", 402}}));
    gs.Frame();
    EXPECT_EQ(gs.backend->calls.size(), 1u) << "a refused purchase opens nothing";
    EXPECT_EQ(gs.mirror->userData->gem, 500);

    std::optional<ResponseOpenBox> opened;
    shop.BuyAndOpenBox(3, {}, [&](const ResponseOpenBox& r) { opened = r; });
    gs.backend->Answer(
        FakeBackendClient::Response({{"statusCode", 200}, {"playerData", {{"gem", 420}, {"coin", 100}}}}));
    gs.Frame();
    // The balance is taken from the reply's playerData, so 500 becomes the 420 it names.
    EXPECT_EQ(gs.mirror->userData->gem, 420);
    // The three calls are the refused purchase, the accepted one and the opening that the accepted
    // one set off.
    ASSERT_EQ(gs.backend->calls.size(), 3u);
    EXPECT_EQ(gs.backend->last().key, "OPEN_BOX");
    // The crate is not in a slot, so its id goes out as 3 without the added 100, with index 0 and
    // no gems to pay.
    EXPECT_EQ(gs.backend->last().attributes, (nlohmann::json{{"boxID", 3}, {"index", 0}, {"byGem", 0}}));
    gs.backend->Answer(FakeBackendClient::Response(
        {{"statusCode", 200}, {"boxData", {{"boxId", 3}, {"coinReceived", 40}}}}));
    gs.Frame();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->boxData.coinReceived, 40);
}

TEST_F(RequestManagersTest, TrackRewardsApplyByKind) {
    gs.mirror->ApplyPlayerData(GSUserData{1, "Hero", 0, 100, 50, 1, 0, 1, "VN", 0});
    auto jenny = gs.mirror->heroesData->GetHeroData(HeroType::Jenny);
    // jenny refers to the mirror's own entry, so the cards added below show through it; the count
    // has to be read before that.
    const int cardsBefore = jenny->gsData->heroCard;

    // The braces hold kind, value and hero, and the call returns the kind it handled. Kind 1 adds
    // coins (100 + 30 = 130), kind 2 gems (50 + 7 = 57) and kind 3 cards, here 5 for hero 2.
    EXPECT_EQ(GSProgressionMgrAPI::ApplyLeagueReward(gs.world, 0, {1, 30, 0}), 1);
    EXPECT_EQ(GSProgressionMgrAPI::ApplyLeagueReward(gs.world, 1, {2, 7, 0}), 2);
    EXPECT_EQ(GSProgressionMgrAPI::ApplyMasteryReward(gs.world, 2, 0, {3, 5, 2}), 3);
    EXPECT_EQ(gs.mirror->userData->coin, 130);
    EXPECT_EQ(gs.mirror->userData->gem, 57);
    EXPECT_EQ(jenny->gsData->heroCard, cardsBefore + 5);
    // Coins, gems and cards are applied to the mirror alone, without a request.
    EXPECT_TRUE(gs.backend->calls.empty());
    EXPECT_TRUE(gs.mirror->leagueConfigs->checkPoints[1].isClamped) << "server point 0 is list point 1";

    // Type 4 names its box by value, and the kind agrees with the box: box 1 is kind 4 (wooden),
    // box 6 kind 9 (legendary, once lost as a kind 10 nobody opened).
    EXPECT_EQ(GSProgressionMgrAPI::ApplyLeagueReward(gs.world, 2, {4, 1, 0}), 4);
    ASSERT_EQ(gs.backend->calls.size(), 1u);
    EXPECT_EQ(gs.backend->last().attributes, (nlohmann::json{{"boxID", 1}, {"index", 0}, {"byGem", 0}}));
    EXPECT_EQ(GSProgressionMgrAPI::ApplyLeagueReward(gs.world, 4, {4, 6, 0}), 9);
    ASSERT_EQ(gs.backend->calls.size(), 2u);
    EXPECT_EQ(gs.backend->last().attributes, (nlohmann::json{{"boxID", 6}, {"index", 0}, {"byGem", 0}}));
    // The unknown kind 12 is returned as it came, while neither the calls nor the coins change.
    EXPECT_EQ(GSProgressionMgrAPI::ApplyLeagueReward(gs.world, 3, {12, 1, 0}), 12);
    EXPECT_EQ(gs.backend->calls.size(), 2u) << "an unknown kind applies nothing";
    EXPECT_EQ(gs.mirror->userData->coin, 130);
}

}  // namespace kestrel::test
