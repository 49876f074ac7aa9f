// Whole player sessions through the scene flow against real servers in this process: the
// backend over HTTP and the relay over UDP, both on ephemeral loopback ports (embedded, as a
// player's game runs them, or started here). The pilot plays; the sessions run as fast as the
// machine allows except while they wait for a server's answer.
#include "GameProcess.h"
#include "data/BoxConfigs.h"
#include "flow/BattleRecordKeeper.h"
#include "flow/BattleResults.h"
#include "flow/FlowLinks.h"
#include "flow/HeadlessPlay.h"
#include "flow/LoadingMgr.h"
#include "flow/LoadingScene.h"
#include "flow/NetworkMgr.h"
#include "foundation/Constant.h"
#include "foundation/ContentFiles.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "integration/backend/BackendHarness.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendSystem.h"
#include "platform/backend/DeviceIdentity.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "server/embedded/EmbeddedServers.h"
#include "server/relay/EnetRelayServer.h"
#include "server/trust/BattleRecord.h"
#include "support/TempDir.h"

#include "server/backend/GameContent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace kestrel::test {
namespace {

GameProcessOptions Game(const std::filesystem::path& data, std::uint64_t seed, float startPhase = 3) {
    GameProcessOptions o;
    o.contentDir = ContentFiles::ResolveDir();
    o.dataDir = data;
    o.seed = seed;
    o.startPhase = startPhase;
    o.pilot = true;
    o.skipTutorial = true;  // these sessions are about battles; the first run has its own tests
    return o;
}

std::unique_ptr<GameProcess> Open(GameProcessOptions options) {
    std::string error;
    int code = 0;
    auto game = GameProcess::Open(std::move(options), error, code);
    EXPECT_TRUE(game) << "code " << code << ": " << error;
    return game;
}

HeadlessPlay::Options Play(int battles) {
    HeadlessPlay::Options o;
    o.battles = battles;
    o.speed = 0;
    return o;
}

int PortOf(const std::string& url) {
    return std::stoi(url.substr(url.rfind(':') + 1));
}

// The account as the backend has it, read by a client of the test's own (not the game's).
GSAuthenticateData BackendAccount(GameProcess& game) {
    auto device = DeviceIdentity::LoadOrCreate(game.playerFolder());
    EXPECT_TRUE(device.has_value());
    test::BackendClient http("127.0.0.1", PortOf(game.backendUrl()));
    return json::FromJson<GSAuthenticateData>(http.Snapshot(device.value_or("")));
}

void ExpectFinalIs(const nlohmann::json& final, const GSAuthenticateData& account) {
    EXPECT_EQ(final["coins"], account.userData.coin);
    EXPECT_EQ(final["gems"], account.userData.gem);
    EXPECT_EQ(final["trophies"], account.userData.trophies);
    ASSERT_EQ(final["boxes"].size(), account.boxesData.size());
    for (std::size_t i = 0; i < account.boxesData.size(); ++i)
        EXPECT_EQ(final["boxes"][i], account.boxesData[i].boxId);
}

// The account mirror in the shape of the session document's "final".
nlohmann::json HeadlessPlayFinal(World& world) {
    auto* mirror = static_cast<UIDataMgr*>(world.SingletonSlot(typeid(UIDataMgr)).get());
    if (!mirror || !mirror->userData || !mirror->boxConfigs) return nullptr;
    nlohmann::json boxes = nlohmann::json::array();
    for (const GSBoxData& slot : mirror->boxConfigs->gsBoxDataArray) boxes.push_back(slot.boxId);
    return {{"coins", mirror->userData->coin},
            {"gems", mirror->userData->gem},
            {"trophies", mirror->userData->trophies},
            {"boxes", boxes}};
}

void ExpectBattleRewarded(const nlohmann::json& battle) {
    EXPECT_FALSE(battle["room"].get<std::string>().empty());
    EXPECT_GE(battle["rank"].get<int>(), 1);
    // A room holds its players and the bots, so there are as many places as both.
    EXPECT_LE(battle["rank"].get<int>(), battle["players"].get<int>() + battle["bots"].get<int>())
        << battle.dump();
    EXPECT_TRUE(battle["trophies"]["after"].is_number()) << battle.dump();
    EXPECT_TRUE(battle["coins"]["after"].is_number()) << battle.dump();
    EXPECT_GE(battle["coins"]["after"].get<int>(), battle["coins"]["before"].get<int>());
}

TEST(PlayerSession, ANewDevicePlaysABattleAndItsMirrorIsTheBackendsAccount) {
    Log::SetEnabled(false);
    TempDir data;
    auto game = Open(Game(data.path, 11));
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->embedded());
    HeadlessPlay::Options play = Play(1);
    GameProcess* g = game.get();
    play.readBackendAccount = [g](std::string& error) { return g->ReadBackendAccount(error); };
    const HeadlessPlay::Outcome outcome = HeadlessPlay::Run(game->world(), play);
    ASSERT_EQ(outcome.status, HeadlessPlay::kOk) << outcome.problem << "\n" << outcome.document.dump();
    const nlohmann::json& doc = outcome.document;
    EXPECT_FALSE(doc["account"]["userId"].get<std::string>().empty());
    ASSERT_EQ(doc["battles"].size(), 1u);
    const nlohmann::json& battle = doc["battles"][0];
    ExpectBattleRewarded(battle);
    EXPECT_EQ(battle["players"], 1);
    EXPECT_GT(battle["bots"].get<int>(), 0);
    EXPECT_EQ(doc["final"]["trophies"], battle["trophies"]["after"]);
    EXPECT_EQ(doc["final"]["coins"], battle["coins"]["after"]);
    ExpectFinalIs(doc["final"], BackendAccount(*game));
    EXPECT_TRUE(BattleResults::Of(game->world()).pending().empty());
}

// The session's own check fails when "final" is not what the backend holds.
TEST(PlayerSession, AFinalThatDiffersFromTheBackendFailsAtTheMirror) {
    Log::SetEnabled(false);
    TempDir data;
    auto game = Open(Game(data.path, 12));
    ASSERT_TRUE(game);
    HeadlessPlay::Options play = Play(0);
    GameProcess* g = game.get();
    play.readBackendAccount = [g](std::string& error) {
        nlohmann::json account = g->ReadBackendAccount(error);
        if (account.is_object()) account["coins"] = account["coins"].get<int>() + 1;
        return account;
    };
    const HeadlessPlay::Outcome outcome = HeadlessPlay::Run(game->world(), play);
    EXPECT_EQ(outcome.status, HeadlessPlay::kMirror) << outcome.document.dump();
    EXPECT_EQ(outcome.document["failed"], "mirror");
}

// Two games on one machine share the embedded servers: the second searches once the first's
// battle has opened its room, joins it, and both are rewarded for the one battle.
TEST(PlayerSession, TwoSessionsMeetInOneRoomAndBothGetTheirRewards) {
    Log::SetEnabled(false);
    TempDir data;
    auto first = Open(Game(data.path, 21, 12));
    auto second = Open(Game(data.path, 22, 12));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->embedded() && second->embedded());
    EXPECT_EQ(first->backendUrl(), second->backendUrl());
    World& a = first->world();
    auto roomOpen = [&a] {
        const Room* room = RealtimeSystem::Of(a).client().currentRoom();
        return room && room->isOpen && a.scenes().activeScene().name() == Constant::SCENE_GAME;
    };
    const auto outcomes = HeadlessPlay::RunTogether({&first->world(), &second->world()}, {Play(1), Play(1)},
                                                    [&](std::size_t i) { return i == 0 || roomOpen(); });
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) {
        ASSERT_EQ(outcome.status, HeadlessPlay::kOk) << outcome.problem << "\n" << outcome.document.dump();
        ASSERT_EQ(outcome.document["battles"].size(), 1u);
        ExpectBattleRewarded(outcome.document["battles"][0]);
        EXPECT_EQ(outcome.document["battles"][0]["players"], 2);
    }
    EXPECT_EQ(outcomes[0].document["battles"][0]["room"], outcomes[1].document["battles"][0]["room"]);
    EXPECT_NE(outcomes[0].document["account"]["userId"], outcomes[1].document["account"]["userId"]);
    ExpectFinalIs(outcomes[0].document["final"], BackendAccount(*first));
    ExpectFinalIs(outcomes[1].document["final"], BackendAccount(*second));
}

// Three games and the bots in one battle through the embedded relay, which checks their join
// tickets and signs the ranks, and the backend, which pays by the relay's record: each
// account's trophies and coins change by exactly its rank's reward of the content tables, once.
TEST(PlayerSession, ThreeSessionsInOneBattleArePaidEachExactlyItsRanksReward) {
    Log::SetEnabled(false);
    TempDir data;
    std::vector<std::unique_ptr<GameProcess>> games;
    for (std::uint64_t seed : {51, 52, 53}) {
        games.push_back(Open(Game(data.path, seed, 20)));
        ASSERT_TRUE(games.back() && games.back()->embedded());
    }
    const backend::GameContent content = backend::GameContent::Load(ContentLoader::DefaultDir());
    World& a = games[0]->world();
    auto roomOpen = [&a] {
        const Room* room = RealtimeSystem::Of(a).client().currentRoom();
        return room && room->isOpen && a.scenes().activeScene().name() == Constant::SCENE_GAME;
    };
    std::vector<World*> worlds;
    for (auto& g : games) worlds.push_back(&g->world());
    const auto outcomes = HeadlessPlay::RunTogether(worlds, {Play(1), Play(1), Play(1)},
                                                    [&](std::size_t i) { return i == 0 || roomOpen(); });
    ASSERT_EQ(outcomes.size(), 3u);
    std::set<int> ranks;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& outcome = outcomes[i];
        ASSERT_EQ(outcome.status, HeadlessPlay::kOk) << outcome.problem << "\n" << outcome.document.dump();
        const nlohmann::json& battle = outcome.document["battles"][0];
        EXPECT_EQ(battle["players"], 3);
        EXPECT_EQ(battle["room"], outcomes[0].document["battles"][0]["room"]);
        const int rank = battle["rank"];
        ranks.insert(rank);
        // The backend's account now against the account the session saw before its battle.
        const GSAuthenticateData after = BackendAccount(*games[i]);
        const int hero = after.userData.heroSelectedId;
        const int trophies = std::max(0, battle["trophies"]["before"].get<int>() +
                                             content.battleRewards.GetRewardForHero(hero, rank).trophies);
        EXPECT_EQ(after.userData.trophies, trophies) << "session " << i << " rank " << rank;
        EXPECT_EQ(after.userData.coin,
                  battle["coins"]["before"].get<int>() + content.battle.CoinsForRank(rank))
            << "session " << i << " rank " << rank;
    }
    EXPECT_EQ(ranks.size(), 3u) << "three players, three ranks";
}

// Steps the world one frame; while a backend call is out, first waits for its answer, so the
// game's time-outs measure the server and not this machine's speed.
bool StepWithServer(World& world, ::kestrel::BackendClient& backend, relay::EnetRelayServer& relay) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (backend.pendingCalls() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    relay.Poll(0);
    world.Step(0.02f);
    return backend.pendingCalls() == 0 || std::chrono::steady_clock::now() < deadline;
}

// The backend is down at start: the sign-in shows "Try Again"; the backend comes up, the player
// presses it, and the device signs in.
TEST(PlayerSession, TryAgainSignsInOnceTheBackendIsUp) {
    Log::SetEnabled(false);
    int port = 0;
    {
        BackendHarness probe;  // a free port, given back
        port = probe.port;
    }
    relay::EnetRelayServer relay;
    relay::EnetRelayServer::Options relayOptions;
    relayOptions.host = "127.0.0.1";
    relayOptions.port = 0;
    std::string error;
    ASSERT_TRUE(relay.Start(relayOptions, error)) << error;
    TempDir data;
    GameProcessOptions options = Game(data.path, 31);
    options.backendUrl = "http://127.0.0.1:" + std::to_string(port);
    options.relayAddress = "127.0.0.1:" + std::to_string(relay.port());
    auto game = Open(options);
    ASSERT_TRUE(game);
    World& world = game->world();
    auto client =
        std::dynamic_pointer_cast<::kestrel::BackendClient>(world.GetSystem<BackendSystem>()->shared());
    ASSERT_TRUE(client);
    FlowLinks& links = FlowLinks::Of(world);
    auto until = [&](const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i)
            if (!StepWithServer(world, *client, relay)) return false;
        return done();
    };

    world.scenes().LoadScene(Constant::SCENE_LOADING);
    ASSERT_TRUE(until([&] { return links.openDialog.has_value(); }, 500));
    EXPECT_EQ(links.openDialog->title, LoadingScene::kErrorTitle);
    EXPECT_EQ(links.openDialog->button, LoadingScene::kTryAgain);
    EXPECT_FALSE(client->available());

    BackendHarness backend([port](backend::BackendConfig& c) { c.port = port; });
    // The client notices at its next health check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!client->available() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(client->available());
    ASSERT_TRUE(links.PressDialog(0));
    ASSERT_TRUE(until([&] { return world.scenes().activeScene().name() == Constant::SCENE_MENU; }, 1000));
    EXPECT_EQ(links.dialogsShown, 1);
    EXPECT_FALSE(links.openDialog.has_value());
    ExpectFinalIs(HeadlessPlayFinal(world), BackendAccount(*game));
    // The relay answers the game's goodbye while it quits.
    std::atomic<bool> quit{false};
    std::thread polling([&] {
        while (!quit) relay.Poll(1);
    });
    client.reset();  // its open connection would hold the backend's shutdown
    game.reset();
    quit = true;
    polling.join();
}

// A result sent twice with one key (the retry after a lost answer) is paid once.
TEST(PlayerSession, ARetriedResultIsPaidOnce) {
    Log::SetEnabled(false);
    TempDir data;
    auto game = Open(Game(data.path, 41));
    ASSERT_TRUE(game);
    ASSERT_EQ(HeadlessPlay::Run(game->world(), Play(0)).status, HeadlessPlay::kOk);
    const GSAuthenticateData before = BackendAccount(*game);
    World& world = game->world();
    BattleResults& results = BattleResults::Of(world);
    // The relay's record of a battle in which this account took rank 3, signed with the key of
    // the data folder's embedded relay.
    trust::BattleRecord record;
    record.battleId = "retried-battle";
    record.final = true;
    auto* session = static_cast<GameServerMgr*>(world.SingletonSlot(typeid(GameServerMgr)).get());
    ASSERT_TRUE(session);
    record.players.push_back({session->localUserId, 1, 1, 3});
    const auto relayKey = trust::SigningKey::Load(data.path / EmbeddedServers::kRecordKeyFile);
    EventData delivered;
    delivered.code = BattleRecordKeeper::kRecordEvent;
    delivered.content = Value(record.Seal(relayKey));
    BattleRecordKeeper::Of(world).OnEvent(delivered);
    const std::string key = results.NewKey("123456");
    results.AddPending(3, key);
    std::vector<std::shared_ptr<GSBattleEnd>> answers;
    for (int send = 0; send < 2; ++send)
        results.Send(3, key, [&](std::shared_ptr<GSBattleEnd> r) { answers.push_back(std::move(r)); }, {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answers.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        world.Step(0.02f);
        std::this_thread::yield();
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]->coin, answers[1]->coin);
    EXPECT_EQ(answers[0]->trophies, answers[1]->trophies);
    const GSAuthenticateData after = BackendAccount(*game);
    EXPECT_EQ(after.userData.coin, before.userData.coin + answers[0]->coin);
    EXPECT_EQ(after.userData.trophies, before.userData.trophies + answers[0]->trophies);
    EXPECT_TRUE(results.pending().empty());
}

}  // namespace
}  // namespace kestrel::test
