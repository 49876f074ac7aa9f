/*
 * Plays account events against the game rules and checks both the reply and the account they leave
 * behind. An event key and JSON attributes go in; the account is changed in place, and the outcome
 * carries script data or an error. Random draws are pinned to one end of their range and the time
 * is passed in, so results are exact. Most tests register first, since events such as ENDGAME are
 * refused before that, and then set coins, trophies or boxes directly to reach the case they need.
 */
#include "data/ContentLoader.h"
#include "data/GSBattleEnd.h"
#include "data/ResponseOpenBox.h"
#include "server/backend/GameRules.h"
#include "server/backend/StatusCode.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {
using namespace backend;

// Always the low end (min coins, the first hero, every chance succeeds) or the high end (max coins, no chance
// succeeds).
struct EndRandom : RandomSource {
    // Tests flip it between calls; the rules draw from this same object, so the next draw follows.
    bool high = false;
    int Range(int lo, int hi) override { return high ? hi : lo; }
};

const GameContent& Content() {
    // Loaded once and shared by the tests as const, so no test can alter it for another; a test
    // that needs other content loads its own copy.
    static const GameContent c = GameContent::Load(ContentLoader::DefaultDir());
    return c;
}

class GameRulesTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kNow = 1'700'000'000;

    GameRulesTest() : rules(Content(), random, GameRules::Options{}) {
        account = rules.NewAccount("Tester", kNow);
    }

    // The account is changed in place, so calls build on each other; a later time is passed in to
    // let a countdown or a day run out.
    EventOutcome Send(const std::string& key, nlohmann::json attributes = nlohmann::json::object(),
                      std::int64_t now = kNow) {
        return rules.Handle(key, attributes, account, "u1", now);
    }
    // Only for replies that carry a status code under scriptData.response. Events refused as a
    // whole, as with BAD_ATTRIBUTE or UNKNOWN_EVENT, are read from the outcome's error instead.
    int Status(const EventOutcome& o) { return o.scriptData["response"]["statusCode"].get<int>(); }
    // An ASSERT inside a helper leaves only the helper; the calling test goes on.
    void Register(int hero = 1) { ASSERT_TRUE(Send("REGISTER", {{"heroId", hero}}).ok()); }
    // Writes the slot directly, past the rules. A countdown of 0 means not started; otherwise it
    // holds the second at which it began.
    void PutBox(int slot, int boxId, int countdown = 0) {
        account.boxes[slot] = GSBoxData{boxId, slot, countdown, false};
    }

    // Declared before rules because members are built in this order and the rules are given this
    // source.
    EndRandom random;
    GameRules rules;
    AccountState account;
};

TEST_F(GameRulesTest, RegisterCreatesTheAccountOnceAndAnswers101After) {
    EXPECT_EQ(Send("ENDGAME", {{"rank", 1}}).error["code"], "ACCOUNT_NOT_CREATED");
    auto first = Send("REGISTER", {{"heroId", 3}});
    ASSERT_TRUE(first.ok());
    auto end = json::FromJson<GSBattleEnd>(first.scriptData["response"]);
    const auto& tb = Content().account.tutorialBattle;
    EXPECT_EQ(account.user.IsInitiateAccount, 1);
    EXPECT_EQ(account.user.heroSelectedId, 3);
    EXPECT_EQ(account.user.coin, Content().account.startCoin + tb.coin);
    EXPECT_EQ(end.trophies, tb.trophies);
    EXPECT_EQ(end.boxDetail.boxId, tb.boxId);
    // The tutorial box opens at once, for free.
    EXPECT_TRUE(Content().boxes.GetBoxData(tb.boxId)->IsReady(account.boxes[0].countdown, kNow));
    EXPECT_FALSE(end.leaguesData.empty());

    auto again = Send("REGISTER", {{"heroId", 2}});
    EXPECT_EQ(again.error["ErrorCode"], 101);
    EXPECT_EQ(account.user.heroSelectedId, 3);
    // The account exists already, yet the answer is BAD_ATTRIBUTE and not 101: the hero id is
    // checked first.
    EXPECT_EQ(Send("REGISTER", {{"heroId", 9}}).error["code"], "BAD_ATTRIBUTE");
}

TEST_F(GameRulesTest, EndGameAddsTheRankRewardsAndABoxIntoAFreeSlot) {
    Register();
    // Registering left the tutorial box in slot 0. It is cleared, with its index kept, so that the
    // slot counts as free.
    account.boxes[0] = GSBoxData{};
    account.boxes[0].index = 0;
    int coins = account.user.coin, trophies = account.user.trophies;
    auto o = Send("ENDGAME", {{"rank", 1}});
    ASSERT_TRUE(o.ok());
    auto end = json::FromJson<GSBattleEnd>(o.scriptData["data"]);
    auto expected = Content().battleRewards.GetRewardForHero(1, 1);
    EXPECT_EQ(end.trophies, expected.trophies);
    EXPECT_EQ(end.star, expected.star);
    EXPECT_EQ(end.coin, Content().battle.CoinsForRank(1));
    EXPECT_EQ(account.user.coin, coins + end.coin);
    EXPECT_EQ(account.user.trophies, trophies + end.trophies);
    // One hero is owned, so the player's trophies and that hero's have to agree after the battle.
    EXPECT_EQ(account.heroes[0].trophies, account.user.trophies);
    ASSERT_NE(end.boxDetail.boxId, 0);
    EXPECT_EQ(account.boxes[end.boxDetail.index].boxId, end.boxDetail.boxId);

    for (int r : {0, 256}) EXPECT_EQ(Send("ENDGAME", {{"rank", r}}).error["code"], "BAD_ATTRIBUTE");
    EXPECT_EQ(Send("ENDGAME", {{"rank", "1"}}).error["code"], "BAD_ATTRIBUTE");
}

TEST_F(GameRulesTest, TrophiesNeverGoBelowZeroAndReachedPointsStayReached) {
    Register();
    // Player and hero are set alike. With one trophy left, the loss is cut to what is there and
    // reported as -1 instead of the table's full amount.
    account.user.trophies = 1;
    account.heroes[0].trophies = 1;
    std::size_t reached = account.leagues.size();
    auto end = json::FromJson<GSBattleEnd>(Send("ENDGAME", {{"rank", 15}}).scriptData["data"]);
    EXPECT_EQ(account.user.trophies, 0);
    EXPECT_EQ(end.trophies, -1);  // what was actually taken
    EXPECT_EQ(account.leagues.size(), reached);
}

// Two players and fourteen bots make sixteen places: the sixteenth is paid like the last row.
TEST_F(GameRulesTest, ARankPastTheTableIsPaidLikeTheLastPlace) {
    Register();
    // Enough trophies to pay both losses in full; near zero they would be cut and the equality
    // below would prove nothing.
    account.user.trophies = 100;
    account.heroes[0].trophies = 100;
    for (int s = 0; s < 3; ++s) PutBox(s, 1);  // no box draw in the way
    auto last = json::FromJson<GSBattleEnd>(Send("ENDGAME", {{"rank", 15}}).scriptData["data"]);
    auto past = json::FromJson<GSBattleEnd>(Send("ENDGAME", {{"rank", 16}}).scriptData["data"]);
    EXPECT_LT(last.trophies, 0);
    EXPECT_EQ(past.trophies, last.trophies);
    EXPECT_EQ(past.coin, Content().battle.CoinsForRank(15));
    EXPECT_GT(past.coin, 0);
}

TEST_F(GameRulesTest, FullSlotsWinNoBox) {
    Register();
    // All three slots are taken, so even the first place reports box id 0, which means no box.
    for (int s = 0; s < 3; ++s) PutBox(s, 1);
    auto end = json::FromJson<GSBattleEnd>(Send("ENDGAME", {{"rank", 1}}).scriptData["data"]);
    EXPECT_EQ(end.boxDetail.boxId, 0);
}

TEST_F(GameRulesTest, OneCountdownAtATimeThenTheBoxOpensFreeWhenReady) {
    Register();
    PutBox(1, 2);
    PutBox(2, 3);
    EXPECT_EQ(Status(Send("COUNTDOWN_BOX_OPEN", {{"boxId", 3}, {"index", 1}})),
              StatusCode::NotAllowed);  // wrong box
    auto started = Send("COUNTDOWN_BOX_OPEN", {{"boxId", 2}, {"index", 1}});
    ASSERT_EQ(Status(started), 200);
    EXPECT_EQ(started.scriptData["response"]["content"], kNow);
    EXPECT_EQ(Status(Send("COUNTDOWN_BOX_OPEN", {{"boxId", 3}, {"index", 2}})), StatusCode::Busy);

    // timeToOpen is in minutes. One second before the time the box is refused, and exactly at it
    // the box opens, so the limit itself counts as ready.
    const int seconds = static_cast<int>(Content().boxes.GetBoxData(2)->timeToOpen * 60);
    // A box in a slot is asked for as 100 plus its id, here 102 for box 2; plain ids mean boxes
    // owed outside the slots.
    EXPECT_EQ(Status(Send("OPEN_BOX", {{"boxID", 102}, {"index", 1}, {"byGem", 0}}, kNow + seconds - 1)),
              StatusCode::NotAllowed);
    int coins = account.user.coin;
    auto opened = Send("OPEN_BOX", {{"boxID", 102}, {"index", 1}, {"byGem", 0}}, kNow + seconds);
    ASSERT_EQ(Status(opened), 200);
    auto reply = json::FromJson<ResponseOpenBox>(opened.scriptData["response"]);
    EXPECT_EQ(reply.boxData.boxId, 2);
    EXPECT_EQ(reply.boxData.coinReceived,
              Content().boxes.GetBoxData(2)->CoinsForLeague(account.user.league)->minCoin);
    EXPECT_EQ(reply.playerData.coin, coins + reply.boxData.coinReceived + 0);
    EXPECT_EQ(account.boxes[1].boxId, 0);
    // The other box may count down now that the first is gone.
    EXPECT_EQ(Status(Send("COUNTDOWN_BOX_OPEN", {{"boxId", 3}, {"index", 2}}, kNow + seconds)), 200);
}

TEST_F(GameRulesTest, OpeningForGemsChargesThePriceOfTheRemainingTime) {
    Register();
    random.high = true;  // no gem bonus, so the gem count shows only the price
    const BoxData& box = *Content().boxes.GetBoxData(3);
    PutBox(1, 3, static_cast<int>(kNow));
    // Thirty seconds per minute of opening time puts the clock half way through the countdown.
    const std::int64_t half = kNow + static_cast<std::int64_t>(box.timeToOpen * 30);
    int price = box.GetOpenGem(kNow, half);
    // The half-way price has to lie strictly between 1 and the full price, or the test could not
    // tell it from a minimum or a flat charge.
    ASSERT_LT(price, box.gemToOpen);
    ASSERT_GT(price, 1);

    account.user.gem = price - 1;
    EXPECT_EQ(Status(Send("OPEN_BOX", {{"boxID", 103}, {"index", 1}, {"byGem", 1}}, half)),
              StatusCode::NotEnough);
    EXPECT_EQ(account.boxes[1].boxId, 3);
    account.user.gem = price;
    ASSERT_EQ(Status(Send("OPEN_BOX", {{"boxID", 103}, {"index", 1}, {"byGem", 1}}, half)), 200);
    EXPECT_EQ(account.user.gem, 0);
    // A box never started costs gemToOpen.
    PutBox(2, 3);
    account.user.gem = box.gemToOpen;
    ASSERT_EQ(Status(Send("OPEN_BOX", {{"boxID", 103}, {"index", 2}, {"byGem", 1}}, half)), 200);
    EXPECT_EQ(account.user.gem, 0);
    // Starting the countdown does not make the box dearer: at its first second it costs gemToOpen.
    PutBox(0, 3, static_cast<int>(kNow));
    account.user.gem = box.gemToOpen;
    EXPECT_EQ(Status(Send("OPEN_BOX", {{"boxID", 103}, {"index", 0}, {"byGem", 1}}, kNow)), 200);
    EXPECT_EQ(account.user.gem, 0);
}

TEST_F(GameRulesTest, PlainBoxIdsOpenOnlyBoxesTheAccountIsOwed) {
    Register();
    EXPECT_EQ(Status(Send("OPEN_BOX", {{"boxID", 4}, {"index", 0}, {"byGem", 0}})), StatusCode::NotAllowed);
    const auto& crate = Content().shop.data.crates.front();
    account.user.gem = crate.gem;
    ASSERT_EQ(Status(Send("BUY_CRATE", {{"crateId", crate.boxId}})), 200);
    EXPECT_EQ(account.user.gem, 0);
    // The refused second purchase must not add a box: the list below holds the crate once.
    EXPECT_EQ(Status(Send("BUY_CRATE", {{"crateId", crate.boxId}})), StatusCode::NotEnough);
    // Owed until opened: the sign-in's snapshot lists it, so a failed opening is not lost.
    EXPECT_EQ(account.Snapshot().pendingBoxes, std::vector<std::int32_t>{crate.boxId});
    EXPECT_EQ(Status(Send("OPEN_BOX", {{"boxID", crate.boxId}, {"index", 0}, {"byGem", 0}})), 200);
    EXPECT_TRUE(account.Snapshot().pendingBoxes.empty());
    EXPECT_EQ(Status(Send("OPEN_BOX", {{"boxID", crate.boxId}, {"index", 0}, {"byGem", 0}})),
              StatusCode::NotAllowed);
}

TEST_F(GameRulesTest, BoxContentsCanBringANewHeroAndGems) {
    Register(1);
    // Called directly, so no slot or owed box is needed. Only hero 1 is owned, so the cards go to
    // it and hero 2 is the first candidate to unlock.
    auto contents = rules.OpenBoxContents(6, account);  // low end: every chance succeeds
    EXPECT_EQ(contents.heroIdReceivedCard, 1);
    EXPECT_EQ(contents.cardNumReceived, Content().boxes.GetBoxData(6)->heroCardAmount);
    EXPECT_EQ(contents.heroIdNew, 2);  // the first hero not owned
    EXPECT_NE(account.FindHero(2), nullptr);
    EXPECT_EQ(contents.gemBonus, Content().boxContents.Find(6)->gemBonusMin);
    random.high = true;
    auto none = rules.OpenBoxContents(6, account);
    EXPECT_EQ(none.heroIdNew, 0);
    EXPECT_EQ(none.gemBonus, 0);
}

TEST_F(GameRulesTest, UpgradeSpendsCoinsAndCardsFromThePriceTable) {
    Register();
    // Rows are looked up by the level reached, so 2 is the price of going from 1 to 2.
    const auto* price = Content().upgrades.Find(2);
    ASSERT_NE(price, nullptr);
    account.user.coin = price->CoinRequired;
    // Coins are enough and one card is missing, so the refusal can only come from the cards. Three
    // spare cards in the second try must remain after the price is paid.
    account.heroes[0].heroCard = price->HeroCardRequired - 1;
    EXPECT_EQ(Status(Send("UPGRADE_HERO", {{"heroId", 1}})), StatusCode::NotEnough);
    EXPECT_EQ(account.heroes[0].heroLevel, 1);
    account.heroes[0].heroCard = price->HeroCardRequired + 3;
    auto o = Send("UPGRADE_HERO", {{"heroId", 1}});
    ASSERT_EQ(Status(o), 200);
    EXPECT_EQ(o.scriptData["response"]["heroData"]["heroLevel"], 2);
    EXPECT_EQ(o.scriptData["response"]["heroData"]["heroCard"], 3);
    EXPECT_EQ(o.scriptData["response"]["playerData"]["coin"], 0);
    EXPECT_EQ(Status(Send("UPGRADE_HERO", {{"heroId", 5}})), StatusCode::NotAllowed);  // not owned
    account.heroes[0].heroLevel = 10;
    account.user.coin = 1'000'000;
    account.heroes[0].heroCard = 1'000'000;
    EXPECT_EQ(Status(Send("UPGRADE_HERO", {{"heroId", 1}})), StatusCode::MaxLevel);
}

TEST_F(GameRulesTest, TrackRewardsOnlyForReachedPointsAndOnlyOnce) {
    Register();
    ASSERT_FALSE(account.leagues.empty());
    // Point ids start at the second checkpoint: id p is paid from checkPoints[p + 1], so the last
    // valid id is size - 2. With four checkpoints the ids 0, 1 and 2 exist and 3 is a bad request.
    const CheckPoint& first = Content().leagues.checkPoints[1];
    ASSERT_EQ(first.rewardTypeId, 1);  // the content's first league reward is coins
    int coins = account.user.coin;
    auto o = Send("GET_REWARD_OF_LEAGUES", {{"pointId", 0}});
    ASSERT_EQ(Status(o), 200);
    EXPECT_EQ(o.scriptData["response"]["content"]["rewardValue"], first.rewardValue);
    EXPECT_EQ(account.user.coin, coins + first.rewardValue);
    EXPECT_EQ(Status(Send("GET_REWARD_OF_LEAGUES", {{"pointId", 0}})), StatusCode::NotAllowed);
    int last = static_cast<int>(Content().leagues.checkPoints.size()) - 2;
    EXPECT_EQ(Status(Send("GET_REWARD_OF_LEAGUES", {{"pointId", last}})),
              StatusCode::NotAllowed);  // not reached
    EXPECT_EQ(Status(Send("GET_REWARD_OF_LEAGUES", {{"pointId", last + 1}})), StatusCode::BadRequest);

    // The hero's own track is claimed separately: point 0 of the league was taken above, yet this
    // one still pays. Hero 2 is not owned and is refused.
    ASSERT_EQ(Status(Send("GET_REWARD_LEAGUE_OF_HERO", {{"pointId", 0}, {"heroId", 1}})), 200);
    EXPECT_EQ(Status(Send("GET_REWARD_LEAGUE_OF_HERO", {{"pointId", 0}, {"heroId", 1}})),
              StatusCode::NotAllowed);
    EXPECT_EQ(Status(Send("GET_REWARD_LEAGUE_OF_HERO", {{"pointId", 0}, {"heroId", 2}})),
              StatusCode::NotAllowed);
}

TEST_F(GameRulesTest, BoxRewardsOfATrackAreOwedUntilOpened) {
    Register();
    const auto& points = Content().leagues.checkPoints;
    int boxIndex = 0;
    // Kinds from 4 up are boxes. The search starts at 1 because entry 0 has no point id, which
    // also lets 0 mean not found.
    for (std::size_t k = 1; k < points.size() && !boxIndex; ++k)
        if (points[k].RewardKind() >= 4) boxIndex = static_cast<int>(k);
    ASSERT_GT(boxIndex, 0);
    // Setting the trophies alone does not add reached points; that happens in ENDGAME. Rank 10 is
    // used because it changes no trophies, which the check on the next line confirms for this
    // content.
    account.user.trophies = points[boxIndex].trophiesRequire;
    ASSERT_EQ(Content().battleRewards.GetRewardForHero(1, 10).trophies, 0);
    ASSERT_TRUE(Send("ENDGAME", {{"rank", 10}}).ok());  // the tracks follow the trophies
    ASSERT_EQ(Status(Send("GET_REWARD_OF_LEAGUES", {{"pointId", boxIndex - 1}})), 200);
    int boxId = points[boxIndex].rewardValue;
    EXPECT_EQ(Status(Send("OPEN_BOX", {{"boxID", boxId}, {"index", 0}, {"byGem", 0}})), 200);
    EXPECT_EQ(Status(Send("OPEN_BOX", {{"boxID", boxId}, {"index", 0}, {"byGem", 0}})),
              StatusCode::NotAllowed);
}

TEST_F(GameRulesTest, ShopAndDailyOffers) {
    Register();
    const auto& pack = Content().shop.data.coinPacks.front();
    account.user.gem = pack.gem;
    int coins = account.user.coin;
    ASSERT_EQ(Status(Send("BUY_COIN_PACK", {{"packId", pack.packId}})), 200);
    EXPECT_EQ(account.user.gem, 0);
    EXPECT_EQ(account.user.coin, coins + pack.coin);
    EXPECT_EQ(Status(Send("BUY_COIN_PACK", {{"packId", pack.packId}})), StatusCode::NotEnough);
    EXPECT_EQ(Status(Send("BUY_COIN_PACK", {{"packId", 999}})), StatusCode::BadRequest);

    int offer = account.daily.rewards.at(0);
    ASSERT_EQ(Status(Send("GET_DAILY_REWARD", {{"boxID", offer}})), 200);
    EXPECT_EQ(account.daily.rewards[0], 0);
    // The same box can be offered more than once a day, and one claim takes one entry by setting
    // it to 0. The copies left are claimed before the refusal is expected.
    int left =
        static_cast<int>(std::count(account.daily.rewards.begin(), account.daily.rewards.end(), offer));
    for (int i = 0; i < left; ++i) EXPECT_EQ(Status(Send("GET_DAILY_REWARD", {{"boxID", offer}})), 200);
    EXPECT_EQ(Status(Send("GET_DAILY_REWARD", {{"boxID", offer}})), StatusCode::NotAllowed);
    // The next day brings new offers.
    Send("HIGH_TROPHIES", {}, kNow + 86400);
    // Days are whole days of Unix time: 1'700'000'000 / 86400 is 19675, so a day later it is
    // 19676. No offer may still be 0, the mark of a claimed one.
    EXPECT_EQ(account.daily.day, (kNow + 86400) / 86400);
    EXPECT_EQ(std::count(account.daily.rewards.begin(), account.daily.rewards.end(), 0), 0);
}

TEST_F(GameRulesTest, CountryAndDeveloperRequests) {
    Register();
    EXPECT_TRUE(Send("ZAWE", {{"country", "VN"}, {"trophies", 5}}).ok());
    EXPECT_EQ(account.user.country, "VN");
    // Unlike VN, these are refused: lower case, three letters, an empty text and punctuation.
    for (const char* bad : {"vn", "VNM", "", "'; --"})
        EXPECT_FALSE(Send("ZAWE", {{"country", bad}}).ok()) << bad;
    EXPECT_EQ(Send("ADD_GOLD", {{"coin", 1000}}).error["code"], "DEV_DISABLED");
    EXPECT_EQ(Send("NO_SUCH_EVENT").error["code"], "UNKNOWN_EVENT");

    GameRules dev(Content(), random, GameRules::Options{true});
    int coins = account.user.coin;
    EXPECT_TRUE(dev.Handle("ADD_GOLD", {{"coin", 1000}}, account, "u1", kNow).ok());
    EXPECT_EQ(account.user.coin, coins + 1000);
    EXPECT_FALSE(dev.Handle("ADD_GOLD", {{"coin", -5}}, account, "u1", kNow).ok());
    // A player may delete only the account that sends the request; the outcome reports an accepted
    // one through deleteAccount.
    EXPECT_FALSE(dev.Handle("DELETE_PLAYER", {{"userId", "someone-else"}}, account, "u1", kNow).ok());
    EXPECT_TRUE(dev.Handle("DELETE_PLAYER", {{"userId", "u1"}}, account, "u1", kNow).deleteAccount);
}

TEST_F(GameRulesTest, StatConfigCarriesTheConfigurationAndItsVersion) {
    auto o = Send("STATCONFIG", {{"version", 0}});
    EXPECT_EQ(o.scriptData["version"], Content().statConfig.version);
    EXPECT_EQ(o.scriptData["response"]["HeroesStats"].size(), 8u);
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {
using namespace backend;

// A track point whose box reward cannot be granted (its kind names another box than it opens)
// is refused and stays unclaimed; the legendary box (value 6) is a kind the client keeps (9).
TEST(TrackRewards, AreGrantedBeforeThePointIsMarkedAndABoxKindAgreesWithItsBox) {
    GameContent content = GameContent::Load(ContentLoader::DefaultDir());
    auto& points = content.leagues.checkPoints;
    ASSERT_GE(points.size(), 3u);
    points[1].rewardTypeId = 6;  // the silver box's kind...
    points[1].rewardValue = 1;   // ...opening the wooden box
    points[2].rewardTypeId = 4;
    points[2].rewardValue = 6;
    struct Low : RandomSource {
        int Range(int low, int) override { return low; }
    } random;
    GameRules rules(content, random, GameRules::Options{});
    AccountState account = rules.NewAccount("Tester", 1'700'000'000);
    ASSERT_TRUE(rules.Handle("REGISTER", {{"heroId", 1}}, account, "u1", 1'700'000'000).ok());
    account.user.trophies = points[2].trophiesRequire;
    ASSERT_TRUE(rules.Handle("ENDGAME", {{"rank", 10}}, account, "u1", 1'700'000'000).ok());  // tracks follow
    auto send = [&](int pointId) {
        return rules.Handle("GET_REWARD_OF_LEAGUES", {{"pointId", pointId}}, account, "u1", 1'700'000'000)
            .scriptData["response"];
    };
    const std::size_t owed = account.pendingBoxes.size();
    // Id 0 is paid from points[1], where kind and box disagree. The refusal has to come before the
    // point is marked, or the reward would be lost.
    EXPECT_EQ(send(0)["statusCode"], StatusCode::BadRequest);
    ASSERT_NE(account.FindLeaguePoint(0), nullptr);
    EXPECT_EQ(account.FindLeaguePoint(0)->isClamped, 0);  // still to claim once the content is fixed
    EXPECT_EQ(account.pendingBoxes.size(), owed);

    auto legendary = send(1);
    ASSERT_EQ(legendary["statusCode"], 200);
    // Kind 4 with value 6 is answered as kind 9, while the box owed is still number 6.
    EXPECT_EQ(legendary["content"].get<GSProgressionRewardData>().GetRewardType(), 9);
    EXPECT_EQ(account.pendingBoxes.back(), 6);
    EXPECT_EQ(account.FindLeaguePoint(1)->isClamped, 1);
}

}  // namespace
}  // namespace kestrel::test
