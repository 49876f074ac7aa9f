/*
 * Runs the backend server and calls it as a game client would, checking sign-in, events,
 * leaderboards, purchases and the limits on requests. A refusal shows in one of two places: in the
 * HTTP status, or in the "statusCode" inside an event's response, which StatusOf reads. Time is
 * the harness's clock, so countdowns, expiry and limits are reached by advancing it rather than by
 * waiting. Many expected amounts are read from the server's own content, so they follow when the
 * content is changed. Some tests also open the database to see what was stored.
 */
#include "BackendHarness.h"

#include "data/GSBattleEnd.h"
#include "data/GSLeaderboardData.h"

#include <fstream>
#include <sstream>

namespace kestrel::test {
namespace {

// Gives 0 when the response has no "statusCode", so the check fails with a readable number. A
// response that is not a JSON object makes value() throw instead.
int StatusOf(const nlohmann::json& response) {
    return response.value("statusCode", 0);
}

TEST(BackendApi, NewDeviceBootstrap) {
    BackendHarness h;
    BackendClient c = h.Client();
    // The path exists but does not take a POST, hence 405 rather than 404.
    ASSERT_EQ(c.Post("/healthz", std::string()).status, 405);

    JsonReply first = c.Auth("device-A");
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["newPlayer"].get<bool>());
    EXPECT_TRUE(first.body["error"].is_null());
    // The account exists after the first sign-in, but it counts as initiated only once REGISTER
    // has gone through; the same field is 1 further down.
    EXPECT_EQ(first.body["scriptData"]["IsInitiateAccount"], 0);
    EXPECT_EQ(first.body["authToken"].get<std::string>().size(), 64u);
    std::string userId = c.userId;

    // Registration after the tutorial battle names the device; the spaces around the name go.
    JsonReply named = c.Auth("device-A", "  Hero-42 ");
    EXPECT_FALSE(named.body["newPlayer"].get<bool>());
    JsonReply reg = c.Event("REGISTER", {{"heroId", 4}});
    ASSERT_EQ(reg.status, 200) << reg.body.dump();
    EXPECT_FALSE(reg.body["scriptData"]["response"]["boxDetail"].is_null());
    // Registering is allowed once per account. The second attempt is a conflict, so it cannot hand
    // out the starting box again.
    JsonReply twice = c.Event("REGISTER", {{"heroId", 4}});
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.body["error"]["ErrorCode"], 101);

    JsonReply again = c.Auth("device-A");
    EXPECT_EQ(again.body["userId"], userId);
    EXPECT_EQ(again.body["scriptData"]["IsInitiateAccount"], 1);
    auto snapshot = json::FromJson<GSAuthenticateData>(again.body["scriptData"]["authenticateData"]);
    EXPECT_EQ(snapshot.userData.displayName, "Hero-42");
    // The hero named in REGISTER becomes both the selected hero and the only one owned.
    EXPECT_EQ(snapshot.userData.heroSelectedId, 4);
    ASSERT_EQ(snapshot.heroesData.size(), 1u);
    EXPECT_EQ(snapshot.heroesData[0].index, 4);
    EXPECT_EQ(snapshot.boxesData.size(), 3u);
    EXPECT_FALSE(snapshot.leaguesData.empty());

    // A client that reports version 0 is sent the stats together with the server's current
    // version.
    JsonReply config = c.Event("STATCONFIG", {{"version", 0}});
    ASSERT_EQ(config.status, 200);
    EXPECT_EQ(config.body["scriptData"]["version"], h.content->statConfig.version);
    EXPECT_TRUE(config.body["scriptData"]["response"].contains("HeroesStats"));

    // The whole name is checked, not a part of it: markup around good letters is refused.
    for (const char* bad : {"<b>Abcd</b> !!", "_abcd", "Abcd efg"}) {
        JsonReply badName = c.Auth("device-B", bad);
        EXPECT_EQ(badName.status, 400) << bad;
        EXPECT_EQ(badName.body["error"]["message"], "Please input your name.") << bad;
    }
}

TEST(BackendApi, BattleEndRewardsReachTheAccount) {
    BackendHarness h;
    BackendClient c = h.Client();
    auto before = json::FromJson<GSAuthenticateData>(c.NewPlayer("dev-battle"));
    // h.Battle builds the attributes of a battle that ended at rank 2 for this client.
    JsonReply end = c.Event("ENDGAME", h.Battle(c, 2));
    ASSERT_EQ(end.status, 200);
    auto data = json::FromJson<GSBattleEnd>(end.body["scriptData"]["data"]);
    EXPECT_EQ(data.coin, h.content->battle.CoinsForRank(2));
    EXPECT_EQ(data.trophies, h.content->battleRewards.GetRewardForHero(1, 2).trophies);
    auto after = json::FromJson<GSAuthenticateData>(c.Snapshot("dev-battle"));
    EXPECT_EQ(after.userData.coin, before.userData.coin + data.coin);
    EXPECT_EQ(after.userData.trophies, before.userData.trophies + data.trophies);
    // Trophies are booked on the account and on the hero; on this new account the two totals must
    // agree.
    EXPECT_EQ(after.heroesData[0].trophies, after.userData.trophies);
    // A battle need not bring a box, and boxId 0 means there was none. When there is one, its
    // index names the slot where the snapshot must show it.
    if (data.boxDetail.boxId != 0) {
        EXPECT_EQ(after.boxesData[data.boxDetail.index].boxId, data.boxDetail.boxId);
    }
}

TEST(BackendApi, BoxCountedDownAndOpenedByTimeAndByGems) {
    BackendHarness h;
    BackendClient c = h.Client();
    c.NewPlayer("dev-box");
    // The tutorial box in slot 0 is ready: it opens for free.
    int tutorialBox = h.content->account.tutorialBattle.boxId;
    // The 100 added to the id says that the box is opened from a slot; the reply names the box by
    // its plain id again.
    auto free = c.Response("OPEN_BOX", {{"boxID", tutorialBox + 100}, {"index", 0}, {"byGem", 0}});
    ASSERT_EQ(StatusOf(free), 200);
    EXPECT_EQ(free["boxData"]["boxId"], tutorialBox);

    // Win boxes until two slots hold one.
    std::vector<GSBoxData> boxes;
    // Not every win brings a box, so up to 40 battles are played. The list is rebuilt from a fresh
    // snapshot after each battle, as otherwise the same box would be counted twice.
    for (int i = 0; i < 40 && boxes.size() < 2; ++i) {
        c.Event("ENDGAME", h.Battle(c, 1));
        boxes.clear();
        for (const auto& b : json::FromJson<GSAuthenticateData>(c.Snapshot("dev-box")).boxesData)
            if (b.boxId != 0) boxes.push_back(b);
    }
    ASSERT_GE(boxes.size(), 2u);
    const GSBoxData a = boxes[0], b = boxes[1];
    auto started = c.Response("COUNTDOWN_BOX_OPEN", {{"boxId", a.boxId}, {"index", a.index}});
    ASSERT_EQ(StatusOf(started), 200);
    // The reply's content is the start of the countdown in clock seconds; the price is worked out
    // from it below.
    EXPECT_EQ(started["content"], h.clock.NowSeconds());
    // One countdown runs at a time: while the first box counts down, starting the second is a
    // conflict.
    EXPECT_EQ(StatusOf(c.Response("COUNTDOWN_BOX_OPEN", {{"boxId", b.boxId}, {"index", b.index}})), 409);

    const BoxData& kind = *h.content->boxes.GetBoxData(a.boxId);
    // timeToOpen is in minutes and the clock in seconds.
    const int full = static_cast<int>(kind.timeToOpen * 60);
    // The countdown has only just begun and no gems are offered, so the box stays shut.
    EXPECT_EQ(StatusOf(c.Response("OPEN_BOX", {{"boxID", a.boxId + 100}, {"index", a.index}, {"byGem", 0}})),
              403);

    // Three quarters through the countdown the price has fallen to a quarter (plus one).
    h.clock.Advance(full * 3 / 4);
    int price = kind.GetOpenGem(started["content"].get<int>(), h.clock.NowSeconds());
    // The fraction is cut off, not rounded. With a gemToOpen of 50, for example, 50 * 0.25 + 1 =
    // 13.5 gives a price of 13.
    EXPECT_EQ(price, static_cast<int>(kind.gemToOpen * 0.25 + 1));
    c.Event("AAA");  // developer gems
    // The gems are read after the developer gems came in, so that the difference below is the
    // price alone.
    int gems = json::FromJson<GSAuthenticateData>(c.Snapshot("dev-box")).userData.gem;
    auto paid = c.Response("OPEN_BOX", {{"boxID", a.boxId + 100}, {"index", a.index}, {"byGem", 1}});
    ASSERT_EQ(StatusOf(paid), 200);
    // The box may itself contain gems, so its bonus has to be added back after the price is taken
    // off.
    EXPECT_EQ(paid["playerData"]["gem"].get<int>(), gems - price + paid["boxData"]["gemBonus"].get<int>());

    // The second box counts down and opens by time.
    ASSERT_EQ(StatusOf(c.Response("COUNTDOWN_BOX_OPEN", {{"boxId", b.boxId}, {"index", b.index}})), 200);
    // The clock moves by exactly the box's full time, so a box must open at the very second its
    // countdown ends.
    h.clock.Advance(static_cast<int>(h.content->boxes.GetBoxData(b.boxId)->timeToOpen * 60));
    auto timed = c.Response("OPEN_BOX", {{"boxID", b.boxId + 100}, {"index", b.index}, {"byGem", 0}});
    ASSERT_EQ(StatusOf(timed), 200);
    // An opened box leaves its slot with boxId 0, free for another.
    EXPECT_EQ(json::FromJson<GSAuthenticateData>(c.Snapshot("dev-box")).boxesData[b.index].boxId, 0);
}

TEST(BackendApi, UpgradeAcceptedAndRefused) {
    BackendHarness h;
    BackendClient c = h.Client();
    c.NewPlayer("dev-up", 2);
    const auto& price = *h.content->upgrades.Find(2);
    // One card short of the price: the upgrade must be refused with 402, whatever coins the
    // account has.
    c.Response("ADD_HERO_CARD", {{"heroId", 2}, {"cardNum", price.HeroCardRequired - 1}});
    auto refused = c.Response("UPGRADE_HERO", {{"heroId", 2}});
    EXPECT_EQ(StatusOf(refused), 402);
    c.Response("ADD_HERO_CARD", {{"heroId", 2}, {"cardNum", 1}});
    c.Event("ADD_GOLD", {{"coin", 1000}});
    // The coins are read just before the upgrade, because the account may already have had some
    // besides the 1000 added.
    int coins = json::FromJson<GSAuthenticateData>(c.Snapshot("dev-up")).userData.coin;
    auto ok = c.Response("UPGRADE_HERO", {{"heroId", 2}});
    ASSERT_EQ(StatusOf(ok), 200);
    EXPECT_EQ(ok["heroData"]["heroLevel"], 2);
    // The hero had exactly the cards required, so paying them leaves 0.
    EXPECT_EQ(ok["heroData"]["heroCard"], 0);
    EXPECT_EQ(ok["playerData"]["coin"], coins - price.CoinRequired);
    // With no cards left, a further upgrade is refused like the first.
    EXPECT_EQ(StatusOf(c.Response("UPGRADE_HERO", {{"heroId", 2}})), 402);
}

TEST(BackendApi, LeagueAndMasteryClaims) {
    BackendHarness h;
    BackendClient c = h.Client();
    auto snap = json::FromJson<GSAuthenticateData>(c.NewPlayer("dev-claims"));
    ASSERT_FALSE(snap.leaguesData.empty());
    auto league = c.Response("GET_REWARD_OF_LEAGUES", {{"pointId", 0}});
    ASSERT_EQ(StatusOf(league), 200);
    // The server's point 0 is entry 1 of the content's list, so the reward must be that of
    // checkPoints[1].
    EXPECT_EQ(league["content"]["rewardTypeId"], h.content->leagues.checkPoints[1].rewardTypeId);
    // A point is claimed once. The repeat gets 403, and so does point 20, which this new account
    // may not claim.
    EXPECT_EQ(StatusOf(c.Response("GET_REWARD_OF_LEAGUES", {{"pointId", 0}})), 403);
    EXPECT_EQ(StatusOf(c.Response("GET_REWARD_OF_LEAGUES", {{"pointId", 20}})), 403);
    ASSERT_EQ(StatusOf(c.Response("GET_REWARD_LEAGUE_OF_HERO", {{"pointId", 0}, {"heroId", 1}})), 200);
    EXPECT_EQ(StatusOf(c.Response("GET_REWARD_LEAGUE_OF_HERO", {{"pointId", 0}, {"heroId", 1}})), 403);
    auto after = json::FromJson<GSAuthenticateData>(c.Snapshot("dev-claims"));
    EXPECT_EQ(after.leaguesData[0].isClamped, 1);
    // The sum holds because both first rewards are coins, so content that changes their kind has
    // to change this check as well.
    EXPECT_EQ(after.userData.coin, snap.userData.coin + h.content->leagues.checkPoints[1].rewardValue +
                                       h.content->mastery.GetCheckPoints(1)->at(1).rewardValue);
}

TEST(BackendApi, ShopPurchasesAndTheDailyReward) {
    BackendHarness h;
    BackendClient c = h.Client();
    auto snap = json::FromJson<GSAuthenticateData>(c.NewPlayer("dev-shop"));
    const auto& pack = h.content->shop.data.coinPacks.front();
    const auto& crate = h.content->shop.data.crates.front();
    // This makes sure that the refusal below comes from too few gems.
    ASSERT_LT(snap.userData.gem, pack.gem);
    EXPECT_EQ(StatusOf(c.Response("BUY_COIN_PACK", {{"packId", pack.packId}})), 402);
    c.Event("AAA");
    auto coins = c.Response("BUY_COIN_PACK", {{"packId", pack.packId}});
    ASSERT_EQ(StatusOf(coins), 200);
    EXPECT_EQ(coins["playerData"]["coin"], snap.userData.coin + pack.coin);
    auto bought = c.Response("BUY_CRATE", {{"crateId", crate.boxId}});
    ASSERT_EQ(StatusOf(bought), 200);
    // The balance before the crate is taken from the previous reply, which already has the coin
    // pack's price off.
    EXPECT_EQ(bought["playerData"]["gem"], coins["playerData"]["gem"].get<int>() - crate.gem);
    // Buying the crate allows one opening with its plain id. The same request is refused the
    // second time, as that one opening is used up.
    EXPECT_EQ(StatusOf(c.Response("OPEN_BOX", {{"boxID", crate.boxId}, {"index", 0}, {"byGem", 0}})), 200);
    EXPECT_EQ(StatusOf(c.Response("OPEN_BOX", {{"boxID", crate.boxId}, {"index", 0}, {"byGem", 0}})), 403);

    int offer = snap.dailyReward.rewards.at(0);
    auto daily = c.Response("GET_DAILY_REWARD", {{"boxID", offer}});
    ASSERT_EQ(StatusOf(daily), 200);
    EXPECT_EQ(daily["boxData"]["boxId"], offer);
    // A claimed offer is marked by 0 in its place in the list.
    EXPECT_EQ(json::FromJson<GSAuthenticateData>(c.Snapshot("dev-shop")).dailyReward.rewards[0], 0);
    // 86400 seconds are one day, and the day's number is the clock's seconds divided by that. On
    // the new day no offer may be 0, so the one claimed has been filled again.
    h.clock.Advance(86400);
    auto tomorrow = json::FromJson<GSAuthenticateData>(c.Snapshot("dev-shop")).dailyReward;
    EXPECT_EQ(tomorrow.day, h.clock.NowSeconds() / 86400);
    EXPECT_EQ(std::count(tomorrow.rewards.begin(), tomorrow.rewards.end(), 0), 0);
}

TEST(BackendApi, LeaderboardsOrderByTrophiesAndFilterByCountry) {
    BackendHarness h;
    struct Player {
        const char* device;
        const char* country;
        int extraTrophies;
    };
    std::vector<BackendClient> clients;
    for (const Player& p : {Player{"p1", "VN", 50}, Player{"p2", "FR", 300}, Player{"p3", "VN", 120}}) {
        clients.push_back(h.Client());
        // This reference is used only within one pass of the loop: adding the next client may move
        // the vector's elements.
        BackendClient& c = clients.back();
        c.NewPlayer(p.device);
        c.Event("ADD_TROPHIES", {{"value", p.extraTrophies}});
        // Both calls claim 999999 trophies. The country is kept, but the order below comes from
        // the trophies the account really holds.
        ASSERT_EQ(c.Event("ZAWE", {{"country", p.country}, {"trophies", 999999}}).status, 200);
        c.Event("HIGH_TROPHIES", {{"trophies", 999999}});  // the board never takes the client's figure
    }
    BackendClient& me = clients[0];
    JsonReply global = me.Post("/v1/leaderboard",
                               nlohmann::json{{"shortCode", "LEADERBOARD_TROPHIES"}, {"entryCount", 100}});
    ASSERT_EQ(global.status, 200) << global.body.dump();
    auto rows = json::FromJson<std::vector<GSLeaderboardData>>(global.body["data"]);
    ASSERT_EQ(rows.size(), 3u);
    // The order follows 300, 120 and 50 extra trophies: p2, then p3, then p1.
    EXPECT_EQ(rows[0].userId, clients[1].userId);
    EXPECT_EQ(rows[1].userId, clients[2].userId);
    EXPECT_EQ(rows[2].rank, 3);
    EXPECT_GT(rows[0].trophies, rows[1].trophies);
    EXPECT_EQ(rows[0].country, "FR");
    EXPECT_FALSE(rows[0].when.empty());

    // Within VN, p3 leads p1. With entryCount 1 it is the only row, and its rank is 1 although it
    // stands second on the global board.
    JsonReply local =
        me.Post("/v1/leaderboard", nlohmann::json{{"shortCode", "ZAMU.country.VN"}, {"entryCount", 1}});
    rows = json::FromJson<std::vector<GSLeaderboardData>>(local.body["data"]);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].userId, clients[2].userId);
    EXPECT_EQ(rows[0].rank, 1);
    // A well-formed country without players gives an empty list. Text that is not a country code
    // is refused with 400 instead.
    JsonReply none = me.Post("/v1/leaderboard", nlohmann::json{{"shortCode", "ZAMU.country.JP"}});
    EXPECT_TRUE(none.body["data"].empty());
    EXPECT_EQ(me.Post("/v1/leaderboard", nlohmann::json{{"shortCode", "ZAMU.country.' OR 1=1 --"}}).status,
              400);
}

TEST(BackendApi, AReceiptCreditsOnceAndOnlyItsOwnAccount) {
    BackendHarness h;
    BackendClient c = h.Client(), other = h.Client();
    int gems = json::FromJson<GSAuthenticateData>(c.NewPlayer("buyer")).userData.gem;
    other.NewPlayer("someone-else");
    // The receipt names the account it was bought for, which is what the server holds against the
    // signed-in caller.
    nlohmann::json receipt = h.store.Receipt("order-1", "kestrel.gem_200", c.userId);

    JsonReply ok = c.Post("/v1/purchase/verify", receipt);
    ASSERT_EQ(ok.status, 200) << ok.body.dump();
    EXPECT_EQ(ok.body["boughtItems"],
              nlohmann::json::parse(R"([{"shortCode":"GEM_PACK_200","quantity":1}])"));
    EXPECT_EQ(json::FromJson<GSAuthenticateData>(c.Snapshot("buyer")).userData.gem, gems + 200);
    EXPECT_EQ(ok.body["gem"], gems + 200) << "the balance after crediting";

    // The same order sent again is a conflict and adds nothing, so boughtItems is empty.
    JsonReply replay = c.Post("/v1/purchase/verify", receipt);
    EXPECT_EQ(replay.status, 409);
    EXPECT_TRUE(replay.body["boughtItems"].empty());
    EXPECT_EQ(replay.body["gem"], gems + 200) << "the owner learns it was credited and the balance";
    // Only signedData is replaced; the rest still belongs to the first order, so the two no longer
    // agree and the purchase is refused.
    nlohmann::json forged = receipt;
    forged["signedData"] =
        nlohmann::json{{"orderId", "order-2"}, {"productId", "kestrel.gem_2600"}, {"accountId", c.userId}}
            .dump();
    EXPECT_EQ(c.Post("/v1/purchase/verify", forged).status, 400);
    // This receipt is properly made but names the buyer's account, so another signed-in account
    // gets 403 for it.
    EXPECT_EQ(
        other.Post("/v1/purchase/verify", h.store.Receipt("order-3", "kestrel.gem_34", c.userId)).status,
        403);
    // A properly made receipt for a product the server does not sell is a bad request.
    EXPECT_EQ(c.Post("/v1/purchase/verify", h.store.Receipt("order-4", "kestrel.unknown", c.userId)).status,
              400);
    // The replay, the altered receipt, the one sent by the other account and the unknown product
    // left the buyer's balance as it was.
    EXPECT_EQ(json::FromJson<GSAuthenticateData>(c.Snapshot("buyer")).userData.gem, gems + 200);
}

TEST(BackendApi, CallsWithoutAValidTokenAreRefused) {
    BackendHarness h([](backend::BackendConfig& c) { c.tokenTtlSeconds = 3600; });
    BackendClient c = h.Client();
    c.NewPlayer("dev-token");
    std::string good = c.token;
    // The tokens are empty, of the right length but wrong, one character short and one too long.
    // The last two show that a matching beginning is not enough.
    for (std::string token : {std::string(), std::string(64, 'a'), good.substr(0, 63), good + "0"}) {
        c.token = token;
        JsonReply r = c.Event("ENDGAME", {{"rank", 1}});
        EXPECT_EQ(r.status, 401) << token;
        EXPECT_EQ(r.body["error"]["code"], "UNAUTHORIZED");
    }
    c.token = good;
    // The good token still works after the refusals above, so they did not end the session.
    EXPECT_EQ(c.Post("/v1/leaderboard", nlohmann::json{{"shortCode", "LEADERBOARD_TROPHIES"}}).status, 200);
    // The clock moves by exactly the lifetime of 3600 seconds, so a token is already invalid at
    // that second.
    h.clock.Advance(3600);  // the token has expired
    EXPECT_EQ(c.Post("/v1/leaderboard", nlohmann::json{{"shortCode", "LEADERBOARD_TROPHIES"}}).status, 401);
    EXPECT_EQ(c.Post("/v1/purchase/verify", h.store.Receipt("o", "kestrel.gem_34", c.userId)).status, 401);
}

TEST(BackendApi, MalformedOversizedAndTooFrequentRequests) {
    BackendHarness h([](backend::BackendConfig& c) {
        c.requestsPerMinute = 5;
        // A body the socket buffers take whole: the server answers 413 before it reads it all.
        c.maxBodyBytes = 16 * 1024;
    });
    BackendClient c = h.Client();
    c.NewPlayer("dev-limits");  // one event so far

    // One byte over the limit of 16384 is enough for a refusal. The size is judged before the
    // content, which is only spaces and would not parse either.
    JsonReply big = c.Post("/v1/event", std::string(h.config.maxBodyBytes + 1, ' '));
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.body["error"]["code"], "BODY_TOO_LARGE");
    struct Case {
        std::string body;
        const char* code;
    };
    // Each body fails at a different check: broken JSON, JSON that is not an object, a missing
    // key, a rank that is not a whole number and a country of 100 characters.
    for (const Case& k :
         {Case{"{\"eventKey\":", "BAD_JSON"}, Case{"[1,2]", "BAD_JSON"}, Case{"{}", "MISSING_FIELD"},
          Case{R"({"eventKey":"ENDGAME","attributes":{"rank":1.5}})", "BAD_ATTRIBUTE"},
          Case{R"({"eventKey":"ZAWE","attributes":{"country":")" + std::string(100, 'x') + "\"}}",
               "STRING_TOO_LONG"}}) {
        JsonReply r = c.Post("/v1/event", k.body);
        EXPECT_EQ(r.status, 400) << k.body;
        EXPECT_EQ(r.body["error"]["code"], k.code) << k.body;
    }
    EXPECT_EQ(c.Post("/v1/auth/device", nlohmann::json{{"deviceId", std::string(200, 'd')}}).status, 400);
    EXPECT_EQ(c.Post("/v1/nothing", std::string("{}")).body["error"]["code"], "NOT_FOUND");

    // The count starts at 1 for the event sent by NewPlayer. Four more are answered and the sixth
    // is refused, so 5 also shows that the malformed requests above did not use up the limit.
    int answered = 1;
    while (c.Event("HIGH_TROPHIES", {{"trophies", 1}}).status == 200) ++answered;
    EXPECT_EQ(answered, 5);
    JsonReply limited = c.Event("HIGH_TROPHIES", {{"trophies", 1}});
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body["error"]["code"], "TOO_MANY_REQUESTS");
    // After 60 seconds the account may send again.
    h.clock.Advance(60);
    EXPECT_EQ(c.Event("HIGH_TROPHIES", {{"trophies", 1}}).status, 200);
}

// A batch the database aborts (here a trigger fails the first account update as a serialization
// failure would) runs again from what its requests asked: a battle's record is checked again (the
// first run took it out of the attributes it checked), and each request counts once against the
// account's limit.
TEST(BackendApi, ARequestOfARetriedBatchCountsOnceAgainstTheLimit) {
    if (IntegrationEngine() != TestEngine::Postgres)
        GTEST_SKIP() << "SQLite has one writer: no batch is aborted against another";
    // With a limit of 3, the new player, the battle and one more event just fit. Had the retried
    // battle counted twice, the event after it would already be refused.
    BackendHarness h([](backend::BackendConfig& c) { c.requestsPerMinute = 3; });
    BackendClient c = h.Client();
    c.NewPlayer("dev-retried");  // one counted request
    // The trigger is added after NewPlayer, so the battle's update is the first to meet it.
    // PostgreSQL does not take back nextval when a transaction is rolled back: the first run draws
    // 1 and fails, the second draws 2 and passes.
    h.db->Connect()->ExecuteScript(R"sql(
CREATE SEQUENCE fail_once;
CREATE FUNCTION fail_once() RETURNS trigger AS $$
BEGIN
  IF nextval('fail_once') = 1 THEN
    RAISE EXCEPTION 'injected conflict' USING ERRCODE = '40001';
  END IF;
  RETURN NEW;
END $$ LANGUAGE plpgsql;
CREATE TRIGGER accounts_fail_once AFTER UPDATE ON accounts FOR EACH ROW EXECUTE FUNCTION fail_once();
)sql");
    JsonReply battle = c.Event("ENDGAME", h.Battle(c, 2));  // its batch ran twice
    EXPECT_EQ(battle.status, 200) << battle.body.dump();
    EXPECT_EQ(battle.body["scriptData"]["rank"], 2);
    // Exactly one retry proves that the injected failure was hit and that the second run
    // succeeded.
    EXPECT_EQ(h.service->writer().retries(), 1u);
    EXPECT_EQ(c.Event("HIGH_TROPHIES", {{"trophies", 1}}).status, 200);  // the third request
    EXPECT_EQ(c.Event("HIGH_TROPHIES", {{"trophies", 1}}).status, 429);
}

TEST(BackendApi, OneAddressCannotCreateAccountsOrSignInWithoutLimit) {
    BackendHarness h([](backend::BackendConfig& c) {
        c.newAccountsPerAddressPerMinute = 3;
        // Five sign-ins fit in the minute: the three that create accounts, the refused fourth and
        // the return of dev-address-0. The sixth is refused with a different code, so a caller can
        // tell the two limits apart.
        c.authPerAddressPerMinute = 5;  // the refused creation counts as a sign-in too
    });
    BackendClient c = h.Client();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Auth("dev-address-" + std::to_string(i)).status, 200) << i;
    JsonReply refused = c.Auth("dev-address-3");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body["error"]["code"], "TOO_MANY_ACCOUNTS");
    // Known devices still sign in (up to the address's sign-in limit); the refused one got no account.
    EXPECT_EQ(c.Auth("dev-address-0").status, 200);
    JsonReply tooMany = c.Auth("dev-address-1");
    EXPECT_EQ(tooMany.status, 429);
    EXPECT_EQ(tooMany.body["error"]["code"], "TOO_MANY_REQUESTS");
    // A minute later both limits are open again.
    h.clock.Advance(60);
    JsonReply later = c.Auth("dev-address-3");
    EXPECT_EQ(later.status, 200);
    // Being a new player now shows that the refused attempt had stored no account for this device.
    EXPECT_TRUE(later.body["newPlayer"].get<bool>());
}

TEST(BackendApi, DeveloperRequestsAreOffByDefault) {
    // The switch is turned off here, because the harness otherwise answers developer requests such
    // as AAA and ADD_GOLD, on which other tests rely.
    BackendHarness h([](backend::BackendConfig& c) { c.devRequests = false; });
    BackendClient c = h.Client();
    c.NewPlayer("dev-off");
    JsonReply r = c.Event("ADD_GOLD", {{"coin", 1000}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.body["error"]["code"], "DEV_DISABLED");
}

TEST(BackendApi, ARepeatedRequestKeyIsAnsweredAgainAndAppliedOnce) {
    BackendHarness h;
    BackendClient c = h.Client();
    int coins = json::FromJson<GSAuthenticateData>(c.NewPlayer("dev-idem")).userData.coin;
    // The battle is built once, so that both requests carry the same attributes under the same
    // key.
    const nlohmann::json battle = h.Battle(c, 1);
    JsonReply first = c.Event("ENDGAME", battle, "battle-1");
    JsonReply second = c.Event("ENDGAME", battle, "battle-1");
    ASSERT_EQ(first.status, 200);
    // The repeat gets the first answer back word for word instead of an error, so a client that
    // lost the reply can send the request again.
    EXPECT_EQ(second.body, first.body);
    // The coins rise by one battle's worth, although two requests were answered.
    EXPECT_EQ(json::FromJson<GSAuthenticateData>(c.Snapshot("dev-idem")).userData.coin,
              coins + h.content->battle.CoinsForRank(1));
}

TEST(BackendApi, ConcurrentRequestsOfOneAccountAllCount) {
    BackendHarness h;
    BackendClient setup = h.Client();
    int coins = json::FromJson<GSAuthenticateData>(setup.NewPlayer("dev-many")).userData.coin;
    const int threads = 8, each = 10;
    std::vector<std::thread> workers;
    // The threads add to this counter at the same time, so it has to be atomic.
    std::atomic<int> ok{0};
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // Each thread has its own client but uses the token of the one account, so the
            // requests compete for the same stored state.
            BackendClient c = h.Client();
            c.token = setup.token;
            c.userId = setup.userId;
            for (int i = 0; i < each; ++i) ok += c.Event("ENDGAME", h.Battle(c, 3)).status == 200;
        });
    for (auto& w : workers) w.join();
    // This is checked apart from the coins, so that a refused request is not mistaken for a lost
    // update.
    EXPECT_EQ(ok.load(), threads * each);
    // Had two requests read the same balance and both written it back, coins would be missing
    // here: 8 threads with 10 battles each must add 80 times the reward.
    EXPECT_EQ(json::FromJson<GSAuthenticateData>(setup.Snapshot("dev-many")).userData.coin,
              coins + threads * each * h.content->battle.CoinsForRank(3));
}

// Each part of an account's state is its own row: a request rewrites only the parts it changed
// (a part stored in another layout but holding the same value is left as it is).
TEST(BackendApi, ARequestRewritesOnlyThePartsOfTheAccountItChanged) {
    BackendHarness h;
    BackendClient c = h.Client();
    nlohmann::json before = c.NewPlayer("dev-parts");
    auto c2 = h.db->Connect();
    // Reads the stored text of one part through a separate connection, or "(none)" when the
    // account has no such row.
    auto part = [&](const char* name) {
        auto& q = c2->Prepare("SELECT data FROM account_parts WHERE user_id = ? AND part = ?");
        q.Bind(1, c.userId).Bind(2, std::string_view(name));
        return q.Step() ? q.ColumnText(0) : std::string("(none)");
    };
    // Indenting changes the bytes but not the value. If the server wrote this part again in its
    // own layout, the text would differ and the rewrite would show.
    const std::string heroes = nlohmann::json::parse(part("heroes")).dump(1);  // same value, spaced out
    c2->Begin();
    c2->Prepare("UPDATE account_parts SET data = ? WHERE user_id = ? AND part = 'heroes'")
        .Bind(1, heroes)
        .Bind(2, c.userId)
        .Step();
    c2->Commit();

    ASSERT_EQ(c.Event("ZAWE", {{"country", "NZ"}}).status, 200);
    // The text is compared, not the parsed value, since only the text reveals a rewrite.
    EXPECT_EQ(part("heroes"), heroes);
    EXPECT_EQ(nlohmann::json::parse(part("user"))["country"], "NZ");
    nlohmann::json after = c.Snapshot("dev-parts");
    EXPECT_EQ(after["heroesData"], before["heroesData"]);
    EXPECT_EQ(after["userData"]["country"], "NZ");
}

TEST(BackendApi, DeviceIdsAndTokensAreNotStoredInTheClear) {
    if (IntegrationEngine() != TestEngine::Sqlite) GTEST_SKIP() << "reads the bytes of the SQLite file";
    std::string dbPath, token;
    const std::string device = "secret-device-7f3a9c";
    std::string bytes;
    {
        BackendHarness h;
        BackendClient c = h.Client();
        c.NewPlayer(device);
        token = c.token;
        // The server is stopped before the files are read, so they do not change meanwhile.
        h.server->Stop();
        // SQLite may hold recent changes in the file ending in -wal before they reach the main
        // file, so both are searched. A missing file adds nothing.
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(h.dbPath + suffix, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            bytes += s.str();
        }
    }
    // Without this check, unread files would let the two searches below pass.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(device), std::string::npos);
    EXPECT_EQ(bytes.find(token), std::string::npos);
}

// Device ids are stored as hashes keyed with the server's secret. An account stored under the
// older plain hash is still found at its next sign-in and moved to the keyed hash for good.
TEST(BackendApi, DeviceHashesAreKeyedAndAnOldPlainHashMovesAtSignIn) {
    BackendHarness h;
    // Opens its own connection on each call, so it sees what the server has committed by then.
    auto storedHash = [&](const std::string& userId) {
        auto conn = h.db->Connect();
        auto& q = conn->Prepare("SELECT device_hash FROM accounts WHERE user_id = ?");
        q.Bind(1, userId);
        EXPECT_TRUE(q.Step());
        return q.ColumnText(0);
    };
    const std::string keyed = backend::Secrets::KeyedHash(h.config.deviceKey, "device", "dev-new");
    // The keyed hash must differ from the plain one, and the next check shows that it also changes
    // with the key.
    EXPECT_NE(keyed, backend::Secrets::Hash("device", "dev-new"));
    EXPECT_NE(keyed, backend::Secrets::KeyedHash(std::string(32, '\x01'), "device", "dev-new"));
    BackendClient fresh = h.Client();
    fresh.NewPlayer("dev-new");
    EXPECT_EQ(storedHash(fresh.userId), keyed);

    // The row as a server before the key stored it.
    BackendClient old = h.Client();
    old.NewPlayer("dev-old");
    const std::string userId = old.userId;
    {
        // Puts the plain hash back in place of the keyed one. The block closes the connection
        // before the sign-ins below.
        auto conn = h.db->Connect();
        auto& q = conn->Prepare("UPDATE accounts SET device_hash = ? WHERE user_id = ?");
        q.Bind(1, backend::Secrets::Hash("device", "dev-old")).Bind(2, userId);
        q.Step();
    }
    // Two sign-ins are needed: the first finds the account by its plain hash and replaces it, the
    // second has to find the same account by the keyed hash.
    for (int signIn = 0; signIn < 2; ++signIn) {
        BackendClient again = h.Client();
        JsonReply r = again.Auth("dev-old");
        ASSERT_EQ(r.status, 200) << signIn;
        EXPECT_EQ(r.body["userId"], userId) << signIn;
        // Had the lookup missed the old row, the device would have been given a new account and
        // the player's progress would be out of reach.
        EXPECT_FALSE(r.body["newPlayer"].get<bool>()) << signIn;
        EXPECT_EQ(storedHash(userId), backend::Secrets::KeyedHash(h.config.deviceKey, "device", "dev-old"))
            << signIn;
    }
}

TEST(BackendService, RefusesToStartWithoutADeviceKey) {
    // An empty key and one of 31 characters are both too short. The exception has to come out of
    // building the harness, before a request can be served.
    for (const std::string& key : {std::string(), std::string(31, 'k')})
        EXPECT_THROW(BackendHarness([&](backend::BackendConfig& config) { config.deviceKey = key; }),
                     std::invalid_argument)
            << key.size();
}

}  // namespace
}  // namespace kestrel::test
