/*
 * Plays whole battles and checks that every client ends up with the same characters, ranks and
 * winner. In the relay tests each client has its own world, battle scene and event log; Open() and
 * JoinAll() bring them into one room, StartNow() begins the fight and KillOn() reports deaths one
 * by one. Client 0 creates the room and so begins as master, and two tests make it leave to see
 * client 1 take over. The offline tests at the end step a single world by hand.
 */
#include "BattleTestKit.h"

#include "battle/NetEventIDs.h"
#include "support/RelayWorlds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kestrel::test {
namespace {

// Indexed by client. Client i is number i + 1 in the room and its hero has the id (i + 1) * 1000 +
// 1, so four entries allow four clients at most.
const HeroType kHeroes[] = {HeroType::Copo, HeroType::Poker, HeroType::Jubas, HeroType::Tom};

// 2 to 4 clients of a real relay, each with its own battle scene.
class RelayBattle : public ::testing::Test {
protected:
    // Leaves only client 0 in the room with a scene loaded; the others are connected and
    // configured but must still Join(). Settings go into each world before its scene is built.
    // False means that some step failed, so callers wrap it in ASSERT_TRUE.
    bool Open(int players, KestrelConfig settings) {
        settings_ = settings;
        std::string error;
        if (!net.Start(
                players, [](RealtimeClient& c) { NetCustomTypes::RegisterAll(c.types()); }, {}, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        logs.resize(players);
        scenes.resize(players);
        for (int i = 0; i < players; ++i) {
            // Held by pointer because the client is given the log's address. It listens before any
            // room exists, so it also records what arrives before the scene loads.
            logs[i] = std::make_unique<EventLog>();
            net.client(i).AddListener(logs[i].get());
            KestrelConfig::EnableCopy(net.world(i), settings);
            // Hero, level and name differ from client to client, so a mix-up between them would
            // show.
            net.client(i).SetLocalPlayerProperties(
                HeroProperties(kHeroes[i], 3 + i, "Player" + std::to_string(i + 1)));
        }
        if (!net.client(0).CreateRoom("battle", {}) || !net.Until([&] { return net.client(0).InRoom(); }))
            return false;
        Load(0);
        return true;
    }
    // Client i joins the room; with `load` its battle scene starts too.
    bool Join(int i, bool load = true) {
        // Counted before the request, so the wait below ends only when both the newcomer and
        // client 0 have seen the join. Client 0 must therefore still be in the room.
        const int before = net.client(0).currentRoom()->playerCount();
        if (!net.client(i).JoinRoom("battle")) return false;
        if (!net.Until([&] {
                return net.client(i).InRoom() && net.client(0).currentRoom()->playerCount() == before + 1;
            }))
            return false;
        if (load) Load(i);
        return true;
    }
    void Load(int i) {
        scenes[i] = BuildBattleScene(net.world(i));
        net.Round();
    }
    // Clients join strictly one after another, which keeps their room numbers, and with them the
    // character ids, in step with the client index.
    bool JoinAll(int players) {
        for (int i = 1; i < players; ++i) {
            if (!Join(i)) return false;
            // Everybody so far has everybody's character.
            if (!net.Until([&] {
                    // With i = 1, clients 0 and 1 must each count two human characters before
                    // client 2 may join.
                    for (int k = 0; k <= i; ++k)
                        if (Humans(k) != i + 1) return false;
                    return true;
                }))
                return false;
        }
        return true;
    }
    // Leaves bots out, because they can appear while clients are still joining and would upset the
    // count that JoinAll() waits for.
    int Humans(int i) {
        int n = 0;
        for (int id : Ids(i)) n += S(i).IsBot(id) ? 0 : 1;
        return n;
    }
    // With CONTROL_START_GAME: waits for the master's characters, then it starts the battle.
    bool StartNow(int players, int characters) {
        // The count must match exactly, so characters has to include the bots. Pass as players
        // only clients whose scene is loaded, since the wait below asks each of them for its
        // manager.
        if (!net.Until([&] { return scenes[0].spawner->PlayerCount() == characters; })) return false;
        { scenes[0].manager->StartGame(); }
        return net.Until([&] {
            for (int i = 0; i < players; ++i)
                if (!scenes[i].manager->IsPlaying()) return false;
            return true;
        });
    }
    // This and S() need Load(i) to have run, because the scene's pointers are set there.
    GameManager& M(int i) { return *scenes[i].manager; }
    HeroesSpawner& S(int i) { return *scenes[i].spawner; }
    // Numbered deaths client i received: (killer, dier, rank).
    std::vector<std::array<int, 3>> Deaths(int i) {
        std::vector<std::array<int, 3>> out;
        for (const EventData& e : logs[i]->Of(NetEventIDs::GM_HAS_PLAYER_DEAD)) {
            // The content is read as an array of int16, int16 and uint8. Get yields a pointer that
            // is dereferenced unchecked, so a change of these types in the event must be made here
            // too.
            const auto& a = *e.content.Get<Value::Array>();
            out.push_back({*a[0].Get<std::int16_t>(), *a[1].Get<std::int16_t>(), *a[2].Get<std::uint8_t>()});
        }
        return out;
    }
    // The owner of `id` (on world `owner`) reports its death, and every client in `watch` sees it.
    bool KillOn(int owner, int id, int killer, std::vector<int> watch) {
        // Deaths already received are counted first, so that an earlier one cannot end the wait.
        // Waiting for every watcher also fixes the order of successive kills. A killer of 0 means
        // that no hero did it, as with the zone.
        std::vector<std::size_t> seen;
        for (int w : watch) seen.push_back(Deaths(w).size());
        {
            TestCharacter* c = Character(S(owner), id);
            // A character that has already left this client's map is not found, and the call fails
            // instead of waiting.
            if (!c) return false;
            c->Kill(killer);
        }
        return net.Until([&] {
            for (std::size_t k = 0; k < watch.size(); ++k)
                if (Deaths(watch[k]).size() <= seen[k]) return false;
            return true;
        });
    }
    // Keeps the spawner's order, and the tests compare whole vectors, so a different order on one
    // client fails as well.
    std::vector<int> Ids(int i) {
        std::vector<int> ids;
        for (IBattleCharacter* c : S(i).Players()) ids.push_back(c->BattlePlayerId());
        return ids;
    }

    KestrelConfig settings_;
    RelayWorlds net;
    std::vector<std::unique_ptr<EventLog>> logs;
    // One entry for each client, filled by Load().
    std::vector<BattleScene> scenes;
};

// For tests that are not about the start itself: the battle waits for StartGame() instead of
// starting by its own countdown, and the zone stays off so that it cannot interfere with the
// deaths under test.
KestrelConfig QuickStart(int bots) {
    KestrelConfig s = ShortBattleSettings(GameMode::BATTLE_ONLINE, bots);
    s.SECOND_TIME_START_PHASE = 0.2f;
    s.CONTROL_START_GAME = true;
    s.ENABLE_MAP_SCALE = false;
    return s;
}

TEST_F(RelayBattle, StartPhaseRunsOnTheMasterClockAndEveryClientStartsWithTheSameCharacters) {
    ASSERT_TRUE(Open(3, ShortBattleSettings(GameMode::BATTLE_ONLINE, 2)));
    ASSERT_TRUE(JoinAll(3));

    // Same characters, ids and points everywhere; ids in each owner's range.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Ids(i), (std::vector<int>{1001, 2001, 3001})) << "client " << i;
        // Each client's screens must follow its own hero, not the master's.
        EXPECT_EQ(scenes[i].screens->boundCharacter, (i + 1) * 1000 + 1);
        for (int id : Ids(0)) {
            EXPECT_EQ(Character(S(i), id)->transform().position(),
                      Character(S(0), id)->transform().position());
            EXPECT_EQ(Character(S(i), id)->transform().position().y, 0.3f);
            // The id gives the client back: 2001 / 1000 - 1 = 1, the second hero in the table.
            EXPECT_EQ(Character(S(i), id)->hero, kHeroes[id / 1000 - 1]);
        }
    }

    // World time does not go below zero, so -1 marks a moment not seen yet.
    float zoneAt = -1, botsAt = -1, closedAt = -1, startAt = -1;
    World& master = net.world(0);
    // The flag tells a client present at the start from one that came in later; the late joiner
    // test expects true.
    M(0).OnGameStart.Add([&](bool late) {
        EXPECT_FALSE(late);
        startAt = master.time().time;
    });
    int startsSeenByClient1 = 0;
    M(1).OnGameStart.Add([&](bool) { ++startsSeenByClient1; });
    ASSERT_TRUE(net.Until(
        [&] {
            // Three players and two bots make five. Each condition records the master's time only
            // once, at the first poll where it holds.
            if (botsAt < 0 && S(0).PlayerCount() == 5) botsAt = master.time().time;
            // Read from client 1's view of the room, so the closing must have travelled through
            // the relay.
            if (closedAt < 0 && !net.client(1).currentRoom()->isOpen) closedAt = master.time().time;
            return startAt >= 0;
        },
        30000));
    zoneAt = scenes[0].zone->startedAt;
    const float t0 = M(0).SceneStartTime();
    // What is left after the 3 s until the bots must be a whole number of seconds from 4 to 8. A
    // start at t0 + 9.02 gives 6.02, which rounds to 6 and lies within the 0.1 allowed.
    const float r = startAt - t0 - 3.0f;
    EXPECT_NEAR(zoneAt - t0, 1.0f, 0.1f);
    EXPECT_NEAR(botsAt - t0, 3.0f, 0.05f);
    EXPECT_NEAR(r, std::round(r), 0.1f);
    EXPECT_GE(std::round(r), 4.0f);
    EXPECT_LE(std::round(r), 8.0f);
    // The room closes 5 s ahead: for a start at t0 + 9 that is t0 + 4.
    EXPECT_NEAR(closedAt, startAt - 5.0f, 0.1f);
    EXPECT_LT(zoneAt, botsAt);
    EXPECT_LT(botsAt, startAt);

    ASSERT_TRUE(net.Until([&] { return M(1).IsPlaying() && M(2).IsPlaying(); }));
    net.Frames(30);  // touch input comes back 0.5 s after the start
    int lateSubscriberCalls = 0;
    // Added after the start, so it must stay silent.
    M(1).OnGameStart.Add([&](bool) { ++lateSubscriberCalls; });
    net.Frames(5);
    for (int i = 0; i < 3; ++i) {
        // Ranking is the number still in the battle, and nobody has died yet.
        EXPECT_EQ(M(i).Ranking(), 5) << "client " << i;
        EXPECT_EQ(S(i).PlayerCount(), 5);
        EXPECT_EQ(scenes[i].zone->starts.size(), 1u);
        // Every client must have been given the very same zone start as the master.
        EXPECT_EQ(scenes[i].zone->starts[0], scenes[0].zone->starts[0]);
        EXPECT_EQ(scenes[i].screens->touch.back(), true);
        for (int id : Ids(0)) {
            if (!S(0).IsBot(id)) continue;
            EXPECT_TRUE(S(i).IsBot(id));
            EXPECT_EQ(Character(S(i), id)->hero, Character(S(0), id)->hero);
            EXPECT_EQ(Character(S(i), id)->level, Character(S(0), id)->level);
        }
    }
    EXPECT_EQ(startsSeenByClient1, 1);
    EXPECT_EQ(lateSubscriberCalls, 0) << "start subscribers are cleared once raised";
}

TEST_F(RelayBattle, LateJoinerGetsEveryCharacterAndTheMastersRankAndClockButNoZone) {
    KestrelConfig settings = QuickStart(2);
    // QuickStart() turns the zone off. It is wanted here, with a short delay, so that it has
    // already started when the newcomer loads.
    settings.ENABLE_MAP_SCALE = true;
    settings.SECOND_TIME_DELAY_SCALE_MAP = 0.1f;
    ASSERT_TRUE(Open(3, settings));
    ASSERT_TRUE(JoinAll(2));
    // Client 2 is in the room and its log records events, but it has no battle scene yet.
    ASSERT_TRUE(Join(2, /*load=*/false));
    // Five are the three players in the room and the two bots, so the newcomer's hero stands on
    // the master's map before its own scene loads.
    ASSERT_TRUE(net.Until([&] { return S(0).PlayerCount() == 5 && !scenes[0].zone->starts.empty(); }));
    ASSERT_TRUE(StartNow(2, 5));
    int bot = 0;
    for (int id : Ids(0))
        if (S(0).IsBot(id)) bot = id;
    ASSERT_TRUE(KillOn(0, bot, 0, {0, 1}));  // a bot falls to the zone before the newcomer loads
    // Lets the battle clock run on, so that a newcomer counting from zero would miss the lower
    // bound on TimePlay below.
    net.Frames(50);

    std::vector<bool> lateFlags;
    Load(2);
    // Subscribed right after loading, before the wait below lets the late start come in.
    M(2).OnGameStart.Add([&](bool late) { lateFlags.push_back(late); });
    ASSERT_TRUE(
        net.Until([&] { return M(2).IsPlaying() && S(2).PlayerCount() == 4 && S(1).PlayerCount() == 4; }));
    EXPECT_EQ(lateFlags, std::vector<bool>{true});
    EXPECT_EQ(M(2).Ranking(), M(0).Ranking());
    EXPECT_EQ(M(2).Ranking(), 4);
    EXPECT_NEAR(M(2).TimePlay(), M(0).TimePlay(), 0.2f);
    EXPECT_GT(M(2).TimePlay(), 0.9f);
    EXPECT_TRUE(scenes[2].zone->starts.empty());
    EXPECT_EQ(Ids(2), Ids(0)) << "the living only";
    for (int id : Ids(0)) {
        EXPECT_EQ(S(2).IsBot(id), S(0).IsBot(id));
        EXPECT_EQ(Character(S(2), id)->hero, Character(S(0), id)->hero);
        EXPECT_EQ(Character(S(2), id)->transform().position(), Character(S(0), id)->transform().position());
    }
    // The newcomer gets the full list once, client 1 is told only about the newcomer, and the
    // master receives no such notice.
    EXPECT_EQ(logs[2]->Of(NetEventIDs::INSTANTIATE_PLAYER_LIST).size(), 1u);
    EXPECT_EQ(logs[1]->Of(NetEventIDs::INSTANTIATE_PLAYER_NEW_JOINED).size(), 1u);
    EXPECT_TRUE(logs[0]->Of(NetEventIDs::INSTANTIATE_PLAYER_NEW_JOINED).empty());
}

TEST_F(RelayBattle, DeathsAreRankedInTheMastersOrderAndEveryClientNamesTheSameWinner) {
    ASSERT_TRUE(Open(3, QuickStart(2)));
    ASSERT_TRUE(JoinAll(3));
    ASSERT_TRUE(StartNow(3, 5));
    std::vector<int> bots;
    for (int id : Ids(0))
        if (S(0).IsBot(id)) bots.push_back(id);
    // Fatal, because both entries are used by index below.
    ASSERT_EQ(bots.size(), 2u);

    const std::vector<int> all{0, 1, 2};
    ASSERT_TRUE(KillOn(0, bots[0], 1001, all));  // the master's hero takes a bot
    ASSERT_TRUE(KillOn(1, 2001, 3001, all));     // a player reports through the master
    ASSERT_TRUE(KillOn(0, bots[1], 0, all));     // the zone
    ASSERT_TRUE(KillOn(2, 3001, 1001, all));
    ASSERT_TRUE(net.Until([&] {
        for (int i : all)
            if (logs[i]->Of(NetEventIDs::GM_END_GAME).empty()) return false;
        return true;
    }));
    net.Frames(110);  // the winner's screen comes 2 s later

    // Each is killer, dier and rank. The rank is the number alive before the death, counted down
    // from 5, so the last one standing is left with 1.
    const std::vector<std::array<int, 3>> expected{
        {1001, bots[0], 5}, {3001, 2001, 4}, {0, bots[1], 3}, {1001, 3001, 2}};
    for (int i : all) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(Deaths(i), expected);
        EXPECT_EQ(M(i).Ranking(), 1);
        for (const EventData& e : logs[i]->Of(NetEventIDs::GM_END_GAME))
            EXPECT_EQ(*e.content.Get<std::int16_t>(), 1001);
        EXPECT_EQ(Ids(i), std::vector<int>{1001});
        EXPECT_GE(Character(S(i), 1001)->victoryCalls, 1);
    }
    EXPECT_EQ(scenes[0].screens->victories, std::vector<HeroType>{kHeroes[0]});
    EXPECT_EQ(scenes[1].screens->defeatRanks, std::vector<int>{4});
    EXPECT_EQ(scenes[2].screens->defeatRanks, std::vector<int>{2});
    // The beaten player watches the hero that took it out.
    EXPECT_EQ(scenes[1].screens->spectated, 3001);
    EXPECT_EQ(M(0).KillCount(), 1);
    EXPECT_EQ(M(1).KillCount(), 0);
    EXPECT_EQ(M(2).KillCount(), 0);
    // Kill notices only for deaths with a killer, on the clients that did not die of it.
    EXPECT_EQ(scenes[0].screens->kills.size(), 3u);
}

// A shot lands after its shooter fell: the feed still names the shooter.
TEST_F(RelayBattle, AKillByAHeroAlreadyKnockedOutNamesItInTheKillFeed) {
    ASSERT_TRUE(Open(3, QuickStart(0)));
    ASSERT_TRUE(JoinAll(3));
    ASSERT_TRUE(StartNow(3, 3));
    // Names are read while both heroes are alive, since a fallen one can no longer be found on the
    // map.
    const std::string shooter = Character(S(0), 2001)->BattleDisplayName();
    const std::string victim = Character(S(0), 3001)->BattleDisplayName();
    ASSERT_FALSE(shooter.empty());
    ASSERT_TRUE(KillOn(1, 2001, 1001, {0, 1, 2}));
    ASSERT_EQ(Character(S(0), 2001), nullptr) << "the shooter has left the map";
    ASSERT_TRUE(KillOn(2, 3001, 2001, {0, 2}));
    ASSERT_FALSE(scenes[0].screens->kills.empty());
    EXPECT_EQ(scenes[0].screens->kills.back(), shooter + ">" + victim);
}

TEST_F(RelayBattle, APlayerWhoLeavesIsRankedOutSoTheBattleStillEnds) {
    ASSERT_TRUE(Open(3, QuickStart(0)));
    ASSERT_TRUE(JoinAll(3));
    ASSERT_TRUE(StartNow(3, 3));
    ASSERT_TRUE(net.client(1).LeaveRoom());
    ASSERT_TRUE(net.Until([&] { return Deaths(0).size() == 1 && Deaths(2).size() == 1; }));
    // Leaving counts as a death without a killer, ranked like any other: last of three.
    EXPECT_EQ(Deaths(2)[0], (std::array<int, 3>{0, 2001, 3}));
    EXPECT_EQ(Character(S(0), 2001), nullptr);
    EXPECT_TRUE(scenes[2].screens->kills.empty()) << "no killer, no kill notice";

    // Client 1 is out of the room, so it is no longer among the watchers.
    ASSERT_TRUE(KillOn(2, 3001, 1001, {0, 2}));
    ASSERT_TRUE(net.Until([&] { return !logs[2]->Of(NetEventIDs::GM_END_GAME).empty(); }));
    EXPECT_EQ(Deaths(2)[1], (std::array<int, 3>{1001, 3001, 2}));
    EXPECT_GE(Character(S(2), 1001)->victoryCalls, 1);
}

TEST_F(RelayBattle, NewMasterTakesTheOldMastersBotsOverAndRanksOutOnlyItsHero) {
    ASSERT_TRUE(Open(3, QuickStart(2)));
    ASSERT_TRUE(JoinAll(3));
    ASSERT_TRUE(StartNow(3, 5));
    std::vector<int> bots;
    for (int id : Ids(0))
        if (S(0).IsBot(id)) bots.push_back(id);
    ASSERT_EQ(bots.size(), 2u);

    // The master leaves in the middle of the battle while it owns both bots and its own hero.
    ASSERT_TRUE(net.client(0).LeaveRoom());
    ASSERT_TRUE(net.Until([&] { return Deaths(1).size() == 1 && Deaths(2).size() == 1; }));
    net.Frames(20);  // nothing else is ranked out
    EXPECT_TRUE(M(1).IsMasterClient());
    for (int i : {1, 2}) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(Deaths(i), (std::vector<std::array<int, 3>>{{0, 1001, 5}}));
        // The bots keep their ids although their owner changes.
        EXPECT_EQ(Ids(i), (std::vector<int>{bots[0], bots[1], 2001, 3001}));
        EXPECT_EQ(M(i).Ranking(), 4);
        // Owner 2 is client 1, the new master.
        for (int bot : bots) EXPECT_EQ(net.client(i).OwnerOfView(bot), 2) << bot;
        // Players' characters keep their owners.
        EXPECT_EQ(net.client(i).OwnerOfView(2001), 2);
        EXPECT_EQ(net.client(i).OwnerOfView(3001), 3);
    }
    EXPECT_TRUE(net.client(1).IsMine(bots[0]));
    EXPECT_FALSE(net.client(2).IsMine(bots[0]));

    // The new master now owns the bots: it reports their deaths and numbers them.
    const std::vector<int> both{1, 2};
    ASSERT_TRUE(KillOn(1, bots[0], 3001, both));
    ASSERT_TRUE(KillOn(1, bots[1], 0, both));
    ASSERT_TRUE(KillOn(2, 3001, 2001, both));
    ASSERT_TRUE(net.Until([&] { return !logs[2]->Of(NetEventIDs::GM_END_GAME).empty(); }));
    const std::vector<std::array<int, 3>> expected{
        {0, 1001, 5}, {3001, bots[0], 4}, {0, bots[1], 3}, {2001, 3001, 2}};
    for (int i : both) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(Deaths(i), expected);
        // Includes the old master's own death: it had gone, so its successor numbered and sent it.
        for (const EventData& e : logs[i]->Of(NetEventIDs::GM_HAS_PLAYER_DEAD)) EXPECT_EQ(e.sender, 2);
        EXPECT_EQ(Ids(i), std::vector<int>{2001});
    }
    EXPECT_GE(Character(S(1), 2001)->victoryCalls, 1);
    net.Frames(110);
    EXPECT_EQ(scenes[1].screens->victories, std::vector<HeroType>{kHeroes[1]});
}

TEST_F(RelayBattle, NewMasterRunsTheStartPhaseWhenTheOldOneLeftBeforeTheStart) {
    KestrelConfig settings = ShortBattleSettings(GameMode::BATTLE_ONLINE, 0);
    // Starting is left to the countdown here, so the new master has to carry the phase through by
    // itself.
    settings.SECOND_TIME_START_PHASE = 0.5f;
    ASSERT_TRUE(Open(3, settings));
    ASSERT_TRUE(JoinAll(3));
    ASSERT_TRUE(net.client(0).LeaveRoom());
    ASSERT_TRUE(net.Until([&] { return M(1).IsPlaying() && M(2).IsPlaying(); }, 20000));
    // The last start event must come from client 1, which is number 2 in the room.
    EXPECT_EQ(logs[2]->Of(NetEventIDs::GM_START_GAME).back().sender, 2);
    // The departed hero no longer counts, so the battle opens with two.
    EXPECT_EQ(M(1).Ranking(), 2);
    EXPECT_EQ(M(2).Ranking(), 2);
    EXPECT_EQ(Ids(2), (std::vector<int>{2001, 3001}));
}

TEST(OfflineBattle, HeroTrainingStartsWhenLoadingEndsAndCountsNoDeaths) {
    World world;
    RealtimeClient& c = RealtimeSystem::Of(world).client();
    ASSERT_TRUE(c.SetOfflineMode(true));
    world.Step(0.02f);
    c.SetLocalPlayerProperties(HeroProperties(HeroType::Jenny, 1, "Trainee"));
    ASSERT_TRUE(c.CreateRoom("training", {}));
    world.Step(0.02f);
    KestrelConfig settings = ShortBattleSettings(GameMode::HERO_TRAINNING, 3);
    settings.SECOND_TIME_START_PHASE = 0.1f;
    KestrelConfig::EnableCopy(world, settings);
    BattleScene scene = BuildBattleScene(world);
    EventLog log;
    c.AddListener(&log);
    // One second, ten times the start phase, and still no start: training waits for the end of
    // loading.
    for (int i = 0; i < 50; ++i) world.Step(0.02f);
    EXPECT_FALSE(scene.manager->IsPlaying());
    { scene.manager->OnLoadingComplete(); }
    for (int i = 0; i < 5; ++i) world.Step(0.02f);
    ASSERT_TRUE(scene.manager->IsPlaying());
    EXPECT_EQ(scene.manager->Ranking(), 1);
    { Character(*scene.spawner, 1001)->Kill(0); }
    // Two seconds in which a counted death would have shown up in the log.
    for (int i = 0; i < 100; ++i) world.Step(0.02f);
    EXPECT_TRUE(log.Of(NetEventIDs::GM_HAS_PLAYER_DEAD).empty());
    EXPECT_EQ(scene.manager->Ranking(), 1);
    EXPECT_EQ(scene.spawner->PlayerCount(), 1) << "no bots, and the dead hero is not ranked out";
    EXPECT_TRUE(scene.zone->starts.empty());
    // The log is declared after the world and so is destroyed before it; it has to be taken off
    // the client first.
    c.RemoveListener(&log);
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// One client alone (offline), its hero and two bots.
class OfflineBattleEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client().SetOfflineMode(true));
        world.Step(0.02f);
        client().SetLocalPlayerProperties(HeroProperties(HeroType::Tom, 2, "Solo"));
        ASSERT_TRUE(client().CreateRoom("solo", {}));
        world.Step(0.02f);
        KestrelConfig settings = ShortBattleSettings(GameMode::BATTLE_OFFLINE, 2);
        settings.SECOND_TIME_START_PHASE = 0.2f;
        settings.CONTROL_START_GAME = true;
        settings.ENABLE_MAP_SCALE = false;
        KestrelConfig::EnableCopy(world, settings);
        scene = BuildBattleScene(world);
        client().AddListener(&log);
        // Gives the hero and both bots up to 200 steps, or 4 s, to appear, and stops as soon as
        // they have.
        for (int i = 0; i < 200 && scene.spawner->PlayerCount() < 3; ++i) world.Step(0.02f);
        ASSERT_EQ(scene.spawner->PlayerCount(), 3);
        { scene.manager->StartGame(); }
        for (int i = 0; i < 5; ++i) world.Step(0.02f);
        ASSERT_TRUE(scene.manager->IsPlaying());
        for (IBattleCharacter* c : scene.spawner->Players())
            if (scene.spawner->IsBot(c->BattlePlayerId())) bots.push_back(c->BattlePlayerId());
        ASSERT_EQ(bots.size(), 2u);
    }
    // The log is destroyed before the world, so the client must let go of it here.
    void TearDown() override { client().RemoveListener(&log); }
    RealtimeClient& client() { return RealtimeSystem::Of(world).client(); }
    // The ranks in the order in which the deaths were announced, taken from the third value of
    // each event.
    std::vector<int> Ranks() {
        std::vector<int> ranks;
        for (const EventData& e : log.Of(NetEventIDs::GM_HAS_PLAYER_DEAD))
            ranks.push_back(*(*e.content.Get<Value::Array>())[2].Get<std::uint8_t>());
        return ranks;
    }

    World world;
    BattleScene scene;
    EventLog log;
    std::vector<int> bots;
};

TEST_F(OfflineBattleEnd, DeathsInOneFrameTakeDistinctRanksAndTheLastBotIsNamedAfterTheHeroFell) {
    {
        // No step runs between the two kills, so the second is reported before the world has moved
        // on. Ranks must still differ, 3 and then 2.
        Character(*scene.spawner, bots[0])->Kill(0);  // a bot falls to the zone...
        Character(*scene.spawner, 1001)
            ->Kill(bots[1]);  // ...and the local hero, last but one, in the same frame
    }
    for (int i = 0; i < 10; ++i) world.Step(0.02f);
    EXPECT_EQ(Ranks(), (std::vector<int>{3, 2}));
    EXPECT_EQ(scene.screens->defeatRanks, std::vector<int>{2});
    auto ends = log.Of(NetEventIDs::GM_END_GAME);
    ASSERT_EQ(ends.size(), 1u) << "the client whose hero died must still name the winner";
    // The only one left is the bot that took the hero, so its id is the winner's.
    EXPECT_EQ(*ends[0].content.Get<std::int16_t>(), bots[1]);
    EXPECT_EQ(scene.manager->Ranking(), 1);
}

}  // namespace
}  // namespace kestrel::test
