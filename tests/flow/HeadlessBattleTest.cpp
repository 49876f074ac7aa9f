#include "flow/BattleContent.h"
#include "flow/HeadlessBattle.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "support/RelayWorlds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace kestrel::test {
namespace {

std::shared_ptr<const BattleContent> Content() {
    static const std::shared_ptr<const BattleContent> content =
        BattleContent::Load(ContentFiles::ResolveDir());
    return content;
}

BattleOptions Quick(std::uint64_t seed, int bots) {
    BattleOptions o;
    o.seed = seed;
    o.bots = bots;
    o.startPhase = 3;
    return o;
}

// A finished battle of N characters gives every rank from N down to 1 exactly once.
void ExpectRanksOfAFinishedBattle(const nlohmann::json& doc, int characters) {
    ASSERT_EQ(doc["characters"].size(), std::size_t(characters)) << doc.dump();
    std::vector<int> ranks;
    int winners = 0;
    for (const auto& c : doc["characters"]) {
        ASSERT_TRUE(c["rank"].is_number()) << c.dump();
        ranks.push_back(c["rank"].get<int>());
        if (c["rank"] == 1) {
            ++winners;
            EXPECT_EQ(c["playerId"], doc["winner"]);
            EXPECT_TRUE(c["cause"].is_null());
        } else {
            EXPECT_TRUE(c["cause"].is_string()) << c.dump();
        }
    }
    EXPECT_EQ(winners, 1);
    std::sort(ranks.begin(), ranks.end());
    std::vector<int> expected(characters);
    for (int i = 0; i < characters; ++i) expected[i] = i + 1;
    EXPECT_EQ(ranks, expected) << "rank list " << doc["clients"].dump();
}

nlohmann::json WithoutWallTime(nlohmann::json doc) {
    doc.erase("wallSeconds");
    return doc;
}

TEST(HeadlessBattle, OfflineWithFourteenBotsEndsWithEveryoneRankedAndReplaysBySeed) {
    Log::SetEnabled(false);
    auto first = HeadlessBattle::RunOffline(Content(), Quick(11, 14));
    ASSERT_EQ(first.status, HeadlessBattle::kOk) << first.problem;
    ExpectRanksOfAFinishedBattle(first.document, 15);
    EXPECT_GT(first.document["battleSeconds"].get<double>(), 10.0);
    int kills = 0;
    for (const auto& c : first.document["characters"]) kills += c["kills"].get<int>();
    EXPECT_GT(kills, 0) << "bots fight each other";

    auto again = HeadlessBattle::RunOffline(Content(), Quick(11, 14));
    EXPECT_EQ(WithoutWallTime(again.document), WithoutWallTime(first.document));
    auto other = HeadlessBattle::RunOffline(Content(), Quick(12, 14));
    EXPECT_NE(WithoutWallTime(other.document), WithoutWallTime(first.document));
    Log::SetEnabled(true);
}

TEST(HeadlessBattle, TwoClientsThroughTheRelaySeeTheSameRanksAndWinner) {
    Log::SetEnabled(false);
    RelayWorlds net(RelayWorlds::Network::Udp);
    ASSERT_TRUE(net.Start(0));
    HeadlessBattle::Relay relay;
    relay.port = net.server().port();
    relay.clients = 2;
    relay.pump = [&] { net.server().Poll(0); };
    auto outcome = HeadlessBattle::RunRelay(Content(), Quick(5, 6), relay);
    ASSERT_EQ(outcome.status, HeadlessBattle::kOk) << outcome.problem << "\n" << outcome.document.dump();
    const auto& clients = outcome.document["clients"];
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0]["ranks"], clients[1]["ranks"]);
    EXPECT_EQ(clients[0]["winner"], clients[1]["winner"]);
    EXPECT_EQ(clients[0]["ranks"].size(), 8u);
    ExpectRanksOfAFinishedBattle(outcome.document, 8);
    Log::SetEnabled(true);
}

// Clients on transports of one in-process relay whose links have `conditions`.
HeadlessBattle::Relay Loopback(int clients, const NetworkConditions& conditions = {}) {
    auto relay = relay::LoopbackRelay::Create();
    HeadlessBattle::Relay options;
    options.clients = clients;
    options.transport = [relay, conditions] { return relay->NewTransport(conditions); };
    return options;
}

TEST(HeadlessBattle, AMasterLeavingMidBattleStillLeavesOneWinnerOnTheOthers) {
    Log::SetEnabled(false);
    HeadlessBattle::Relay relay = Loopback(3);
    relay.leaves = {HeadlessBattle::Leave{1, 5.0f}};
    auto outcome = HeadlessBattle::RunRelay(Content(), Quick(8, 4), relay);
    ASSERT_EQ(outcome.status, HeadlessBattle::kOk) << outcome.problem << "\n" << outcome.document.dump();
    const auto& clients = outcome.document["clients"];
    EXPECT_TRUE(clients[0].value("left", false));
    EXPECT_EQ(clients[1]["winner"], clients[2]["winner"]);
    EXPECT_FALSE(clients[1]["winner"].is_null());
    int leavers = 0;
    for (const auto& c : outcome.document["characters"]) leavers += c["cause"] == "leaver" ? 1 : 0;
    EXPECT_GE(leavers, 1) << "the master's hero and its bots are ranked out as leavers";
    Log::SetEnabled(true);
}

// Over the in-process relay the network runs on the battle's clock, so a battle of several
// clients replays by seed like an offline one, also through a slow and lossy link.
TEST(HeadlessBattle, ClientsThroughTheLoopbackRelayReplayBySeed) {
    Log::SetEnabled(false);
    NetworkConditions slow;
    slow.latencyMs = 30;
    slow.jitterMs = 10;
    slow.lossPercent = 2;
    auto first = HeadlessBattle::RunRelay(Content(), Quick(21, 2), Loopback(2, slow));
    ASSERT_EQ(first.status, HeadlessBattle::kOk) << first.problem << "\n" << first.document.dump();
    ExpectRanksOfAFinishedBattle(first.document, 4);
    auto again = HeadlessBattle::RunRelay(Content(), Quick(21, 2), Loopback(2, slow));
    EXPECT_EQ(WithoutWallTime(again.document), WithoutWallTime(first.document));
    Log::SetEnabled(true);
}

TEST(HeadlessBattle, LeaveArgumentsAreClientAtSeconds) {
    auto leave = HeadlessBattle::ParseLeave("2@30.5");
    EXPECT_EQ(leave.client, 2);
    EXPECT_FLOAT_EQ(leave.battleSeconds, 30.5f);
    for (const char* bad : {"", "2", "@3", "2@", "x@3", "2@3s", "0@3", "2@-1"})
        EXPECT_THROW(HeadlessBattle::ParseLeave(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace kestrel::test
