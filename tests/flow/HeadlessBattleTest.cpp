#include "battle/GameManager.h"
#include "battle/HeroesSpawner.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "flow/BattleContent.h"
#include "flow/BattleSession.h"
#include "flow/HeadlessBattle.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/relaycore/LoopbackRelay.h"
#include "support/LogGuards.h"
#include "support/RelayWorlds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// A finished battle of N characters gives every rank from N down to 1 exactly once, and every
// death its cause: a weapon kill names the weapon, and a skill kill's killer is a hero whose
// skill deals damage (Tom's dash, Jenny's spray, Poker's immortality and Chihiron's healing
// deal none).
void ExpectRanksOfAFinishedBattle(const nlohmann::json& doc, int characters) {
    ASSERT_EQ(doc["characters"].size(), std::size_t(characters)) << doc.dump();
    std::vector<int> ranks;
    int winners = 0;
    std::map<int, std::string> heroes;
    for (const auto& c : doc["characters"]) heroes[c["playerId"].get<int>()] = c["hero"].get<std::string>();
    for (const auto& c : doc["characters"]) {
        if (c["cause"] == "weapon") {
            EXPECT_TRUE(c["weapon"] == "bomb" || c["weapon"] == "longGun" || c["weapon"] == "shortgun")
                << c.dump();
        } else {
            EXPECT_TRUE(c["weapon"].is_null()) << c.dump();
        }
        if (c["cause"] == "skill") {
            const std::string killer = heroes[c["killerId"].get<int>()];
            EXPECT_TRUE(killer == "Guzo" || killer == "Jubas" || killer == "Copo" || killer == "Chaipa")
                << "killed by the skill of " << killer << ": " << c.dump();
        }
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
    ScopedLogOutput quiet(false);
    LogCapture log;
    auto first = HeadlessBattle::RunOffline(Content(), Quick(11, 14));
    ASSERT_EQ(first.status, HeadlessBattle::kOk) << first.problem;
    ExpectRanksOfAFinishedBattle(first.document, 15);
    // Hits and kills by heroes already knocked out find no shooter, as expected, and say nothing.
    EXPECT_EQ(log.Count(LogLevel::Error, "missing hero"), 0u);
    EXPECT_GT(first.document["battleSeconds"].get<double>(), 10.0);
    int kills = 0;
    for (const auto& c : first.document["characters"]) kills += c["kills"].get<int>();
    EXPECT_GT(kills, 0) << "bots fight each other";

    auto again = HeadlessBattle::RunOffline(Content(), Quick(11, 14));
    EXPECT_EQ(WithoutWallTime(again.document), WithoutWallTime(first.document));
    auto other = HeadlessBattle::RunOffline(Content(), Quick(12, 14));
    EXPECT_NE(WithoutWallTime(other.document), WithoutWallTime(first.document));
}

TEST(HeadlessBattle, TwoClientsThroughTheRelaySeeTheSameRanksAndWinner) {
    ScopedLogOutput quiet(false);
    RelayWorlds net(RelayWorlds::Network::Udp);
    ASSERT_TRUE(net.Start(0));
    HeadlessBattle::Relay relay;
    relay.port = net.server().port();
    relay.clients = 2;
    relay.pump = [&] { net.server().Poll(0); };
    relay.speed = 0;  // unpaced: this loopback socket has no delay to keep up with
    auto outcome = HeadlessBattle::RunRelay(Content(), Quick(5, 6), relay);
    ASSERT_EQ(outcome.status, HeadlessBattle::kOk) << outcome.problem << "\n" << outcome.document.dump();
    const auto& clients = outcome.document["clients"];
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0]["ranks"], clients[1]["ranks"]);
    EXPECT_EQ(clients[0]["winner"], clients[1]["winner"]);
    EXPECT_EQ(clients[0]["causes"], clients[1]["causes"])
        << "each client hears the causes its dier's owner reported";
    EXPECT_EQ(clients[0]["ranks"].size(), 8u);
    EXPECT_EQ(clients[0]["causes"].size(), 7u);
    ExpectRanksOfAFinishedBattle(outcome.document, 8);
}

// Clients on transports of one in-process relay whose links have `conditions`.
HeadlessBattle::Relay Loopback(int clients, const NetworkConditions& conditions = {}, std::uint32_t seed = 1,
                               std::shared_ptr<relay::LoopbackRelay>* made = nullptr) {
    auto relay = relay::LoopbackRelay::Create({}, seed);
    if (made) *made = relay;
    HeadlessBattle::Relay options;
    options.clients = clients;
    options.transport = [relay, conditions] { return relay->NewTransport(conditions); };
    options.speed = 0;  // the links' delays are in game time
    return options;
}

TEST(HeadlessBattle, WhenTheMasterLeavesMidBattleItsBotsFightOnUnderTheNewMaster) {
    ScopedLogOutput quiet(false);
    HeadlessBattle::Relay relay = Loopback(3);
    relay.leaves = {HeadlessBattle::Leave{1, 5.0f}};
    const int bots = 8;
    auto outcome = HeadlessBattle::RunRelay(Content(), Quick(8, bots), relay);
    ASSERT_EQ(outcome.status, HeadlessBattle::kOk) << outcome.problem << "\n" << outcome.document.dump();
    const auto& clients = outcome.document["clients"];
    EXPECT_TRUE(clients[0].value("left", false));
    EXPECT_EQ(clients[1]["winner"], clients[2]["winner"]);
    EXPECT_EQ(clients[1]["ranks"], clients[2]["ranks"]);
    ExpectRanksOfAFinishedBattle(outcome.document, 3 + bots);
    int botDeaths = 0;
    for (const auto& c : outcome.document["characters"]) {
        if (c["cause"] == "leaver") {
            EXPECT_EQ(c["playerId"], 1001) << "only the old master's own hero leaves with it: " << c.dump();
            EXPECT_FALSE(c["bot"].get<bool>());
        }
        if (c["bot"].get<bool>() && c["rank"] != 1) ++botDeaths;
    }
    EXPECT_GE(botDeaths, bots - 1) << "every bot but a winner died fighting";
}

// The same battle seen from inside: the bots' views change hands and they go on from where
// their copies were.
TEST(MasterTakeover, TheNewMasterDrivesTheBotsFromTheirLastStateAndTheOthersFollowIt) {
    ScopedLogOutput quiet(false);
    RelayWorlds net;
    ASSERT_TRUE(net.Start(3));
    BattleOptions options = Quick(21, 6);
    std::vector<std::unique_ptr<BattleSession>> sessions;
    for (int i = 0; i < 3; ++i)
        sessions.push_back(std::make_unique<BattleSession>(net.world(i), Content(), options, i));
    // Each client loads its battle as soon as it is in the room, as the game does.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(i == 0 ? net.client(0).CreateRoom("takeover", RoomOptions{})
                           : net.client(i).JoinRoom("takeover"));
        ASSERT_TRUE(net.Until([&] { return net.client(i).InRoom(); }));
        sessions[i]->LoadBattle();
    }
    // One frame of the clients from `from` on (a client that left stops).
    auto step = [&](int from) {
        for (int i = from; i < 3; ++i) {
            net.world(i).Step(options.frameSeconds);
            sessions[i]->AfterFrame();
        }
    };
    auto until = [&](int from, const std::function<bool()>& done, int frames) {
        for (int f = 0; f < frames && !done(); ++f) step(from);
        return done();
    };
    auto spawner = [&](int i) { return GameManager::Of(net.world(i))->HeroSpawner(); };
    auto character = [&](int i, int id) -> PlayerManager* {
        return dynamic_cast<PlayerManager*>(spawner(i)->GetPlayer(id));
    };
    auto botIds = [&](int i) {
        std::vector<int> ids;
        for (IBattleCharacter* c : spawner(i)->Players())
            if (spawner(i)->IsBot(c->BattlePlayerId())) ids.push_back(c->BattlePlayerId());
        return ids;
    };
    ASSERT_TRUE(until(
        0,
        [&] {
            for (auto& s : sessions)
                if (!s->IsPlaying()) return false;
            return botIds(2).size() == 6;
        },
        3000));
    for (int f = 0; f < 150; ++f) step(0);  // 3 s of fighting under the first master

    const std::size_t deathsBefore = sessions[2]->recorder().characters().size();
    ASSERT_TRUE(net.client(0).LeaveRoom());
    net.world(0).Step(options.frameSeconds);  // the goodbye goes out
    // Both remaining clients have seen the switch (they may see it in different frames).
    ASSERT_TRUE(until(
        1,
        [&] {
            const Room* seen = net.client(2).currentRoom();
            return net.client(1).isMasterClient() && seen &&
                   seen->masterClientId == net.client(1).localActorNumber();
        },
        500));
    const std::vector<int> taken = botIds(1);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(botIds(2), taken);
    std::map<int, glm::vec3> at;
    for (int id : taken) {
        PlayerManager* bot = character(1, id);
        PlayerManager* copy = character(2, id);
        ASSERT_TRUE(bot && copy);
        EXPECT_TRUE(bot->IsMine) << id;
        EXPECT_FALSE(copy->IsMine) << id;
        EXPECT_EQ(net.client(2).OwnerOfView(id), net.client(1).localActorNumber()) << id;
        EXPECT_GT(bot->Health(), 0) << id;
        EXPECT_EQ(bot->Health(), copy->Health()) << "health goes on from the copy's: " << id;
        auto* brain = bot->gameObject().GetComponent<PlayerBot>();
        ASSERT_NE(brain, nullptr);
        EXPECT_TRUE(brain->Active()) << id;
        at[id] = bot->GetPosition();
    }
    for (int f = 0; f < 20; ++f) step(1);
    // No mass rank-out: at most the old master's own hero went with it.
    std::size_t rankedOut = 0;
    for (const auto& [id, c] : sessions[2]->recorder().characters())
        rankedOut += c.cause == BattleRecorder::Cause::leaver;
    EXPECT_LE(rankedOut, 1u);
    EXPECT_LE(sessions[2]->recorder().characters().size(), deathsBefore + 1 + taken.size());

    // The bots move under the new master, and the third client's copies follow its streams.
    for (int f = 0; f < 150; ++f) step(1);
    int moved = 0;
    for (int id : taken) {
        PlayerManager* bot = character(1, id);
        PlayerManager* copy = character(2, id);
        if (!bot || !copy || bot->IsDead) continue;
        if (glm::distance(bot->GetPosition(), at[id]) > 1.0f) ++moved;
        EXPECT_LT(glm::distance(bot->GetPosition(), copy->GetPosition()), 2.0f) << id;
    }
    EXPECT_GT(moved, 0);

    // To the end: one winner, every character ranked once, the same on both clients.
    ASSERT_TRUE(until(
        1, [&] { return sessions[1]->HasWinner() && sessions[2]->HasWinner(); }, 200000));
    EXPECT_EQ(*sessions[1]->recorder().winner(), *sessions[2]->recorder().winner());
    std::vector<int> ranks;
    for (const auto& [id, c] : sessions[1]->recorder().characters()) {
        ranks.push_back(c.rank);
        EXPECT_EQ(sessions[2]->recorder().characters().at(id).rank, c.rank) << id;
    }
    std::sort(ranks.begin(), ranks.end());
    std::vector<int> expected(9);
    for (int i = 0; i < 9; ++i) expected[i] = i + 1;
    EXPECT_EQ(ranks, expected);
}

// A member whose network goes for 15 s mid-battle is back with its own hero, and what it
// missed is brought up to date: every copy's health and position follow their owners again.
TEST(Rejoin, AMemberBackInItsBattleSeesTheOthersAsTheyAreNow) {
    ScopedLogOutput quiet(false);
    RelayWorlds net;
    ASSERT_TRUE(net.Start(3));
    BattleOptions options = Quick(24, 6);
    std::vector<std::unique_ptr<BattleSession>> sessions;
    for (int i = 0; i < 3; ++i) {
        net.client(i).SetAutoRejoin(true);
        sessions.push_back(std::make_unique<BattleSession>(net.world(i), Content(), options, i));
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(i == 0 ? net.client(0).CreateRoom("back", RoomOptions{})
                           : net.client(i).JoinRoom("back"));
        ASSERT_TRUE(net.Until([&] { return net.client(i).InRoom(); }));
        sessions[i]->LoadBattle();
    }
    auto step = [&] {
        for (int i = 0; i < 3; ++i) {
            net.world(i).Step(options.frameSeconds);
            sessions[i]->AfterFrame();
        }
    };
    auto until = [&](const std::function<bool()>& done, int frames) {
        for (int f = 0; f < frames && !done(); ++f) step();
        return done();
    };
    auto character = [&](int i, int id) -> PlayerManager* {
        HeroesSpawner* spawner = GameManager::Of(net.world(i))->HeroSpawner();
        return spawner->HasPlayer(id) ? dynamic_cast<PlayerManager*>(spawner->GetPlayer(id)) : nullptr;
    };
    ASSERT_TRUE(until(
        [&] { return sessions[0]->IsPlaying() && sessions[1]->IsPlaying() && sessions[2]->IsPlaying(); },
        3000));
    for (int f = 0; f < 1500; ++f) step();  // 30 s in, the fights are on
    const int hero = net.client(1).localActorNumber() * 1000 + 1;
    net.link(1).SetCut(true);
    for (int f = 0; f < 750; ++f) step();  // 15 s: found gone, the others fight on
    EXPECT_TRUE(GameManager::Of(net.world(1))->IsAway());
    net.link(1).SetCut(false);
    ASSERT_TRUE(until([&] { return net.client(1).InRoom(); }, 1000));
    for (int f = 0; f < 50; ++f) step();  // a second of state updates
    EXPECT_FALSE(GameManager::Of(net.world(1))->IsAway());
    EXPECT_EQ(net.client(1).rejoins(), 1);
    PlayerManager* own = character(1, hero);
    ASSERT_NE(own, nullptr) << "its own hero plays on";
    EXPECT_TRUE(own->IsMine);
    // Every character the owner still has alive: the returner's copy has its health and place.
    int compared = 0, differed = 0;
    for (int owner : {0, 2}) {
        HeroesSpawner* spawner = GameManager::Of(net.world(owner))->HeroSpawner();
        for (IBattleCharacter* c : spawner->Players()) {
            auto* truth = dynamic_cast<PlayerManager*>(c);
            if (!truth || !truth->IsMine || truth->IsDead) continue;
            PlayerManager* copy = character(1, truth->PlayerId);
            ASSERT_NE(copy, nullptr) << truth->PlayerId;
            ++compared;
            if (copy->Health() != truth->Health()) ++differed;
            EXPECT_LT(glm::distance(copy->GetPosition(), truth->GetPosition()), 2.0f) << truth->PlayerId;
        }
    }
    EXPECT_GT(compared, 3);
    EXPECT_LE(differed, 1) << "a blow on its way may be in flight, no more";
    // Every client, the returner too, finishes with the same valid ranking.
    ASSERT_TRUE(until(
        [&] { return sessions[0]->HasWinner() && sessions[1]->HasWinner() && sessions[2]->HasWinner(); },
        200000));
    for (int i : {1, 2}) {
        EXPECT_EQ(*sessions[i]->recorder().winner(), *sessions[0]->recorder().winner());
        for (const auto& [id, c] : sessions[0]->recorder().characters())
            EXPECT_EQ(sessions[i]->recorder().characters().at(id).rank, c.rank) << i << " " << id;
    }
    std::map<int, int> ranks;
    for (const auto& [id, c] : sessions[1]->recorder().characters()) ranks[id] = c.rank;
    EXPECT_EQ(HeadlessBattle::RankingProblem(ranks, sessions[1]->recorder().winner()), "");
}

// A member whose hero has died loses its connection, the battle ends and the others go; when
// its network is back it rejoins the room it alone keeps and takes the ranks and the winner it
// missed from the result the master left there.
TEST(Rejoin, AMemberBackAfterTheBattleEndedGetsItsResult) {
    ScopedLogOutput quiet(false);
    RelayWorlds net;
    relay::RelayConfig config;
    config.rejoinWindowMs = 600000;  // longer than the rest of the battle
    ASSERT_TRUE(net.Start(3, {}, config));
    BattleOptions options = Quick(24, 3);
    options.pilot = false;  // the heroes stand still: the bots take them first
    std::vector<std::unique_ptr<BattleSession>> sessions;
    for (int i = 0; i < 3; ++i) {
        net.client(i).SetAutoRejoin(true);
        sessions.push_back(std::make_unique<BattleSession>(net.world(i), Content(), options, i));
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(i == 0 ? net.client(0).CreateRoom("late", RoomOptions{})
                           : net.client(i).JoinRoom("late"));
        ASSERT_TRUE(net.Until([&] { return net.client(i).InRoom(); }));
        sessions[i]->LoadBattle();
    }
    auto step = [&](const std::vector<int>& who) {
        for (int i : who) {
            net.world(i).Step(options.frameSeconds);
            sessions[i]->AfterFrame();
        }
    };
    auto until = [&](const std::vector<int>& who, const std::function<bool()>& done, int frames) {
        for (int f = 0; f < frames && !done(); ++f) step(who);
        return done();
    };
    const int hero = net.client(1).localActorNumber() * 1000 + 1;
    auto rankOf = [&](int i, int id) {
        const auto& seen = sessions[i]->recorder().characters();
        auto it = seen.find(id);
        return it == seen.end() ? 0 : it->second.rank;
    };
    ASSERT_TRUE(until(
        {0, 1, 2}, [&] { return rankOf(1, hero) != 0; }, 200000))
        << "its hero dies";
    ASSERT_FALSE(sessions[1]->HasWinner()) << "the battle goes on without it";
    net.link(1).SetCut(true);
    ASSERT_TRUE(until(
        {0, 1, 2}, [&] { return sessions[0]->HasWinner() && sessions[2]->HasWinner(); }, 200000));
    for (int i : {0, 2}) ASSERT_TRUE(net.client(i).LeaveRoom());
    for (int f = 0; f < 50; ++f) step({0, 1, 2});  // their goodbyes go out
    until(
        {0, 1, 2}, [&] { return net.client(1).IsReconnecting(); }, 1000);  // the relay finds it gone
    ASSERT_TRUE(net.client(1).IsReconnecting())
        << ToString(net.client(1).state()) << " " << net.client(1).disconnectReason() << " at "
        << sessions[0]->BattleTime();
    const relay::Room* kept = net.loopback().core().FindRoom(net.client(1).appVersion(), "late");
    ASSERT_NE(kept, nullptr) << "kept for the one who may come back";
    EXPECT_TRUE(kept->actors.empty());
    EXPECT_FALSE(sessions[1]->HasWinner());

    net.link(1).SetCut(false);
    ASSERT_TRUE(until(
        {1}, [&] { return sessions[1]->HasWinner(); }, 1000));
    EXPECT_EQ(net.client(1).rejoins(), 1);
    EXPECT_EQ(*sessions[1]->recorder().winner(), *sessions[0]->recorder().winner());
    const auto& reference = sessions[0]->recorder().characters();
    ASSERT_EQ(sessions[1]->recorder().characters().size(), reference.size());
    for (const auto& [id, c] : reference) EXPECT_EQ(rankOf(1, id), c.rank) << id;
}

// Over the in-process relay the network runs on the battle's clock, so a battle of several
// clients replays by seed like an offline one, also through a slow and lossy link.
TEST(HeadlessBattle, ClientsThroughTheLoopbackRelayReplayBySeed) {
    ScopedLogOutput quiet(false);
    NetworkConditions slow;
    slow.latencyMs = 30;
    slow.jitterMs = 10;
    slow.lossPercent = 2;
    auto first = HeadlessBattle::RunRelay(Content(), Quick(21, 2), Loopback(2, slow));
    ASSERT_EQ(first.status, HeadlessBattle::kOk) << first.problem << "\n" << first.document.dump();
    ExpectRanksOfAFinishedBattle(first.document, 4);
    auto again = HeadlessBattle::RunRelay(Content(), Quick(21, 2), Loopback(2, slow));
    EXPECT_EQ(WithoutWallTime(again.document), WithoutWallTime(first.document));
}

// Battles of several clients through links that delay, drop and reorder, with and without
// the master going: every client agrees on one winner and ranks 1..N each given once.
TEST(HeadlessBattle, ThroughDelayLossAndReorderingEveryClientAgreesOnAValidRanking) {
    Log::SetEnabled(false);
    struct Case {
        const char* name;
        int latencyMs, jitterMs;
        double lossPercent, duplicatePercent;
        int clients, bots;
        std::uint64_t seed;
        std::vector<HeadlessBattle::Leave> leaves;
    };
    const std::vector<Case> cases = {
        {"fixed delay", 20, 0, 0, 0, 3, 6, 31, {}},
        {"jitter reorders", 60, 55, 0, 5, 4, 5, 32, {}},
        {"lossy", 100, 50, 10, 0, 3, 8, 33, {}},
        {"lossy, five clients", 80, 40, 5, 2, 5, 4, 34, {}},
        {"lossy, the master leaves", 100, 50, 10, 0, 3, 8, 35, {{1, 4.0f}}},
        {"lossy, a member leaves", 100, 50, 10, 0, 4, 6, 36, {{2, 4.0f}}},
        {"lossy, twelve bots, a member leaves late", 100, 50, 10, 0, 3, 12, 104, {{2, 45.0f}}},
        {"lossy, the master drops", 100, 50, 10, 0, 3, 8, 37, {{1, 4.0f, true}}},
        {"the master and a member drop", 50, 20, 5, 0, 5, 4, 38, {{1, 3.0f, true}, {3, 6.0f, true}}},
        // Their networks go for 15 s: found gone after 10 s, back in their places 5 s later.
        {"lossy, a member drops and rejoins", 100, 50, 10, 0, 3, 8, 39, {{2, 4.0f, true, 15.0f}}},
        {"lossy, the master drops and rejoins", 100, 50, 10, 0, 3, 8, 40, {{1, 4.0f, true, 15.0f}}},
    };
    for (const Case& c : cases) {
        NetworkConditions conditions;
        conditions.latencyMs = c.latencyMs;
        conditions.jitterMs = c.jitterMs;
        conditions.lossPercent = c.lossPercent;
        conditions.duplicatePercent = c.duplicatePercent;
        std::shared_ptr<relay::LoopbackRelay> server;
        HeadlessBattle::Relay relay = Loopback(c.clients, conditions, std::uint32_t(c.seed), &server);
        relay.leaves = c.leaves;
        auto outcome = HeadlessBattle::RunRelay(Content(), Quick(c.seed, c.bots), relay);
        ASSERT_EQ(outcome.status, HeadlessBattle::kOk) << c.name << ": " << outcome.problem << "\n"
                                                       << outcome.document.dump();
        EXPECT_FALSE(outcome.document.contains("goodbyesUnacknowledged")) << c.name;
        // Everyone who went said goodbye and had it acknowledged (a dropped client timed out
        // long before): the room and the places are free at once.
        EXPECT_EQ(server->core().stats().peers, 0u) << c.name;
        EXPECT_EQ(server->core().stats().rooms, 0u) << c.name;
        ExpectRanksOfAFinishedBattle(outcome.document, c.clients + c.bots);
        for (const auto& client : outcome.document["clients"]) {
            if (client.value("left", false)) continue;
            EXPECT_EQ(client["ranks"].size(), std::size_t(c.clients + c.bots))
                << c.name << ": " << client.dump();
            EXPECT_EQ(client["winner"], outcome.document["winner"]) << c.name;
        }
        for (const HeadlessBattle::Leave& leave : c.leaves) {
            if (leave.downSeconds <= 0) continue;
            // Back in time: the same actor plays its own hero on, which is never ranked out.
            const auto& back = outcome.document["clients"][leave.client - 1];
            EXPECT_EQ(back.value("rejoins", 0), 1) << c.name << ": " << back.dump();
            EXPECT_FALSE(back.value("left", false)) << c.name;
            EXPECT_FALSE(back.contains("lost")) << c.name;
            const int hero = back["actor"].get<int>() * 1000 + 1;
            for (const auto& character : outcome.document["characters"]) {
                if (character["playerId"] != hero) continue;
                EXPECT_NE(character["cause"], "leaver") << c.name << ": " << character.dump();
            }
        }
    }
    Log::SetEnabled(true);
}

// A client whose network goes away mid-battle is found out (the relay times it out and tells
// it so): the run says which client lost its connection, and the others finish validly.
TEST(HeadlessBattle, AClientThatLosesItsConnectionSaysSo) {
    Log::SetEnabled(false);
    auto server = relay::LoopbackRelay::Create({}, 41);
    std::vector<relay::LoopbackTransport*> links;
    HeadlessBattle::Relay relay;
    relay.clients = 3;
    relay.speed = 0;
    relay.transport = [&] {
        auto link = server->NewTransport();
        links.push_back(link.get());
        return link;
    };
    int rounds = 0;
    relay.pump = [&] {
        if (++rounds == 1000) links[1]->SetCut(true);  // 20 s in: the second client's network goes
    };
    auto outcome = HeadlessBattle::RunRelay(Content(), Quick(41, 4), relay);
    EXPECT_EQ(outcome.status, HeadlessBattle::kConnectionLost) << outcome.problem << "\n"
                                                               << outcome.document.dump();
    EXPECT_NE(outcome.problem.find("client 2 lost its connection"), std::string::npos) << outcome.problem;
    const auto& clients = outcome.document["clients"];
    ASSERT_EQ(clients.size(), 3u);
    EXPECT_TRUE(clients[1].contains("lost")) << clients.dump();
    EXPECT_EQ(clients[0]["ranks"], clients[2]["ranks"]);
    ExpectRanksOfAFinishedBattle(outcome.document, 7);
    Log::SetEnabled(true);
}

// A member whose network stays down past the rejoin window is ranked out as a leaver on every
// client that stayed, and says it lost its connection.
TEST(HeadlessBattle, AMemberBackTooLateIsRankedOutAsALeaver) {
    Log::SetEnabled(false);
    relay::RelayConfig config;
    config.rejoinWindowMs = 5000;
    auto server = relay::LoopbackRelay::Create(config, 42);
    HeadlessBattle::Relay relay;
    relay.clients = 3;
    relay.speed = 0;
    relay.transport = [&] { return server->NewTransport(); };
    relay.leaves = {HeadlessBattle::Leave{2, 4.0f, true, 40.0f}};
    auto outcome = HeadlessBattle::RunRelay(Content(), Quick(42, 4), relay);
    EXPECT_EQ(outcome.status, HeadlessBattle::kConnectionLost) << outcome.problem << "\n"
                                                               << outcome.document.dump();
    const auto& clients = outcome.document["clients"];
    ASSERT_EQ(clients.size(), 3u);
    EXPECT_NE(clients[1].value("lost", std::string()).find("could not rejoin"), std::string::npos)
        << clients.dump();
    EXPECT_EQ(clients[0]["ranks"], clients[2]["ranks"]);
    ExpectRanksOfAFinishedBattle(outcome.document, 7);
    bool ranked = false;
    for (const auto& character : outcome.document["characters"]) {
        if (character["playerId"] != 2001) continue;
        ranked = true;
        EXPECT_EQ(character["cause"], "leaver") << character.dump();
    }
    EXPECT_TRUE(ranked);
    Log::SetEnabled(true);
}

TEST(HeadlessBattle, ARankingIsValidOnlyWithRanksOneToNEachOnceAndTheWinnerFirst) {
    struct Case {
        const char* name;
        std::map<int, int> ranks;
        std::optional<int> winner;
        const char* problem;  // a part of the answer; empty: valid
    };
    const std::vector<Case> cases = {
        {"valid", {{1001, 3}, {1002, 1}, {2001, 2}}, 1002, ""},
        {"two winners", {{1001, 1}, {1002, 1}, {2001, 2}}, 1002, "rank 1 is given to 2"},
        {"the master's hero unranked", {{1001, 0}, {1002, 1}, {2001, 2}}, 1002, "1001 has no rank"},
        {"top ranks missing", {{1001, 1}, {1002, 2}, {2001, 2}}, 1001, "rank 2 is given to 2"},
        {"a rank beyond the count", {{1001, 4}, {1002, 1}, {2001, 2}}, 1002, "has rank 4 of 3"},
        {"the winner is not first", {{1001, 3}, {1002, 1}, {2001, 2}}, 2001, "does not hold rank 1"},
        {"no winner", {{1001, 2}, {1002, 1}}, std::nullopt, "no winner"},
    };
    for (const Case& c : cases) {
        const std::string problem = HeadlessBattle::RankingProblem(c.ranks, c.winner);
        if (std::string(c.problem).empty())
            EXPECT_EQ(problem, "") << c.name;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
}

TEST(HeadlessBattle, LeaveArgumentsAreClientAtSeconds) {
    auto leave = HeadlessBattle::ParseLeave("2@30.5");
    EXPECT_EQ(leave.client, 2);
    EXPECT_FLOAT_EQ(leave.battleSeconds, 30.5f);
    for (const char* bad : {"", "2", "@3", "2@", "x@3", "2@3s", "0@3", "2@-1"})
        EXPECT_THROW(HeadlessBattle::ParseLeave(bad), std::invalid_argument) << bad;
    auto drop = HeadlessBattle::ParseLeave("1@20+15.5", true);
    EXPECT_TRUE(drop.drop);
    EXPECT_FLOAT_EQ(drop.battleSeconds, 20.0f);
    EXPECT_FLOAT_EQ(drop.downSeconds, 15.5f);
    EXPECT_FLOAT_EQ(HeadlessBattle::ParseLeave("1@20", true).downSeconds, 0.0f);
    for (const char* bad : {"1@20+", "1@20+0", "1@20+-3", "1@+5", "1@20+5s"})
        EXPECT_THROW(HeadlessBattle::ParseLeave(bad, true), std::invalid_argument) << bad;
    EXPECT_THROW(HeadlessBattle::ParseLeave("1@20+5"), std::invalid_argument) << "a leave has no down time";
}

}  // namespace
}  // namespace kestrel::test
