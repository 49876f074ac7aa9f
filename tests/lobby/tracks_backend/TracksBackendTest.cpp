// The progression and leaderboard screens of a signed-in lobby against a real backend on
// loopback: accounts made by other devices appear in trophy order, the country ranking holds
// only that country, and a claimed league point leaves the backend's account as the mirror.
#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/GSLeaderboardMgrAPI.h"
#include "gameserver/GSProgressionMgrAPI.h"
#include "gameserver/GameServerMgr.h"
#include "integration/backend/BackendHarness.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyFixture.h"
#include "lobby/leaderboard/ScreenLeaderboard.h"
#include "lobby/leaderboard/ScreenLeaderboardConfigs.h"
#include "lobby/progression/ScreenProgression.h"
#include "lobby/progression/TrackScriptActions.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendSystem.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace kestrel::test {
namespace {

// Fixture for the signed-in lobby. Each test first makes its accounts with MakePlayer, then calls
// SignIn for one of them, which fills `backend` and `session` and builds the lobby; from then on
// StepUntil drives the world while replies come in. Members are destroyed in reverse order, so the
// server outlives the lobby and the client that talk to it.
struct TracksBackend : ::testing::Test {
    BackendHarness server;
    LobbyFixture lobby;
    std::shared_ptr<kestrel::BackendClient> backend;
    // Null until SignIn; points at a component added to an object of the lobby's world, so it
    // isn't owned here.
    GameServerMgr* session = nullptr;

    // A player made through the backend's API by its own device.
    std::string MakePlayer(const std::string& device, const std::string& name, int trophies,
                           const std::string& country) {
        // The harness's own client, not the kestrel::BackendClient the lobby signs in with. A new
        // one for each player keeps their sign-ins apart, and the id is copied out before it goes.
        test::BackendClient http = server.Client();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return one.
        EXPECT_EQ(http.Auth(device, name).status, 200);
        EXPECT_EQ(http.Event("REGISTER", {{"heroId", 1}}).status, 200);
        EXPECT_EQ(http.Event("ADD_TROPHIES", {{"value", trophies}}).status, 200);
        EXPECT_EQ(http.Event("ZAWE", {{"country", country}}).status, 200);
        return http.userId;
    }

    // The lobby signs in as `device` (made before with MakePlayer).
    void SignIn(const std::string& device) {
        BackendSettings settings;
        settings.url = "http://127.0.0.1:" + std::to_string(server.port);
        settings.deviceId = device;
        backend = std::make_shared<kestrel::BackendClient>(settings);
        lobby.world.AddSystem<BackendSystem>(backend);
        for (const char* name :
             {"GameServerMgr", "GSLeaderboardMgrAPI", "GSProgressionMgrAPI", "GSBoxMgrAPI"}) {
            GameObject& object = lobby.world.CreateObject(name);
            // Only the session's pointer is kept; the tests get at the progression API through its
            // Of(world).
            if (std::string(name) == "GameServerMgr") session = &object.AddComponent<GameServerMgr>();
            if (std::string(name) == "GSLeaderboardMgrAPI") object.AddComponent<GSLeaderboardMgrAPI>();
            if (std::string(name) == "GSProgressionMgrAPI") object.AddComponent<GSProgressionMgrAPI>();
            if (std::string(name) == "GSBoxMgrAPI") object.AddComponent<GSBoxMgrAPI>();
        }
        session->Authenticate();
        // Two waits: first for the sign-in and the mirror's user data, then for calls in flight
        // and replies not yet handed out to drop to zero. The lobby is built after both, so its
        // screens start from a filled mirror with no earlier reply outstanding.
        ASSERT_TRUE(StepUntil([&] { return session->IsAuthenticate() && lobby.mirror->userData; }));
        ASSERT_TRUE(StepUntil([&] { return backend->pendingCalls() == 0 && backend->readyReplies() == 0; }));
        lobby.BuildLobby();
        lobby.lobby.manager->EnterLobby();
        lobby.Frames(0.1f);
    }

    // The backend answers on its own thread: bounded by a deadline, not a frame count. The
    // game's clock never runs ahead of the real one here, so the screens' own time-outs
    // (game seconds) cannot pass before a loaded backend had the time to answer.
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto last = std::chrono::steady_clock::now();
        // The condition is tested before the deadline and before any step, so one that already
        // holds returns true without moving the world.
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now > deadline) return false;
            // Steps by the real time since the last pass, at most one 60 Hz frame: 4 ms passed
            // gives a step of 0.004, a stall of 50 ms gives about 0.0167. The game clock may
            // therefore fall behind, never ahead.
            lobby.world.Step(std::min(1.0f / 60.0f, std::chrono::duration<float>(now - last).count()));
            last = now;
            std::this_thread::yield();
        }
        return true;
    }

    // The backend's account as its device sees it at sign-in.
    nlohmann::json Snapshot(const std::string& device) { return server.Client().Snapshot(device); }
};

// The accounts are made with 40, 400 and 150 trophies, so the order of creation can't pass for the
// order of rank. The middle one signs in, which puts the player's own row neither first nor last.
TEST_F(TracksBackend, ThreeAccountsInTrophyOrderAndTheCountryRanking) {
    const std::string low = MakePlayer("device-low", "Lowe", 40, "NZ");
    const std::string high = MakePlayer("device-high", "Hart", 400, "FR");
    const std::string mid = MakePlayer("device-mid", "Mead", 150, "NZ");
    SignIn("device-mid");
    // ShowLocal below is given no country, so the player's own has to be in the mirror for that
    // ranking to mean anything.
    ASSERT_EQ(lobby.mirror->userData->country, "NZ");

    UISystem::Of(lobby.world).Press("UILobby/Screens/ScreenHome/Navigation/BtnLeaderboard");
    auto* screen = lobby.lobby.manager->GetScreen<ScreenLeaderboard>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !screen->isReload; }));
    ASSERT_EQ(screen->list->itemCount(), 3);
    const std::vector<std::string> order = {high, mid, low};
    for (int i = 0; i < 3; ++i) {
        RectTransform* row = screen->list->ItemAt(i);
        ASSERT_NE(row, nullptr);
        auto* item = row->gameObject().GetComponent<UITrophiesLeaderboardItem>();
        // Rows count from 0 and ranks from 1: row 1 holds "Mead" with rank 2 and is the only one
        // marked as the player's own.
        EXPECT_EQ(item->gsData.userId, order[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(item->gsData.rank, i + 1);
        EXPECT_EQ(item->isOwn, i == 1) << i;
    }

    // The country ranking: the two NZ accounts only, the player first among them now.
    std::optional<int> loaded;
    screen->ShowLocal([&](int n) { loaded = n; });
    ASSERT_TRUE(StepUntil([&] { return loaded.has_value(); }));
    EXPECT_EQ(*loaded, 2);
    ASSERT_EQ(screen->list->itemCount(), 2);
    auto* first = screen->list->ItemAt(0)->gameObject().GetComponent<UITrophiesLeaderboardItem>();
    auto* second = screen->list->ItemAt(1)->gameObject().GetComponent<UITrophiesLeaderboardItem>();
    // With the FR account left out, 150 trophies lead 40, so the player moves from second row to
    // first.
    EXPECT_EQ(first->gsData.userId, mid);
    EXPECT_TRUE(first->isOwn);
    EXPECT_EQ(second->gsData.userId, low);
    EXPECT_EQ(second->gsData.country, "NZ");

    // Another account overtakes: the next download replaces the ranks.
    test::BackendClient http = server.Client();
    // No name this time: the device already has its account, and signing in again reaches the same
    // one.
    ASSERT_EQ(http.Auth("device-low").status, 200);
    // 500 more on top of the 40 it was given takes this account past the 400 of "Hart".
    ASSERT_EQ(http.Event("ADD_TROPHIES", {{"value", 500}}).status, 200);
    // Without the reset the old count would still be there and StepUntil would return at once,
    // before the new download.
    loaded.reset();
    screen->ShowGlobal([&](int n) { loaded = n; });
    ASSERT_TRUE(StepUntil([&] { return loaded.has_value(); }));
    GSLeaderboardData top;
    // Looked up by rank, which starts at 1, not by row. The trophies are then compared with a
    // fresh snapshot from the backend, not with a sum worked out here.
    ASSERT_TRUE(screen->configs()->TryGetGlobalLeaderboard(1, top));
    EXPECT_EQ(top.userId, low);
    EXPECT_EQ(top.trophies, Snapshot("device-low")["userData"]["trophies"].get<int>());
}

TEST_F(TracksBackend, ClaimedLeaguePointLeavesTheBackendAsTheMirror) {
    MakePlayer("device-claim", "Clay", 100, "NZ");
    SignIn("device-claim");
    UISystem::Of(lobby.world).Press("UILobby/Screens/ScreenHome/Navigation/BtnProgression");
    auto* screen = lobby.lobby.manager->GetScreen<ScreenProgression>();
    ASSERT_NE(screen, nullptr);

    // Point 1 (10 trophies, coins) is unlocked at 100 trophies; point 6 is not.
    CheckPoint point;
    // Copied before the claim: it shows that the point is open and not yet taken (isClamped marks
    // a claimed one), and it keeps the reward value that the claim has to return.
    ASSERT_TRUE(lobby.mirror->leagueConfigs->TryGetCheckPoint(1, point));
    ASSERT_TRUE(point.isUnlocked);
    ASSERT_FALSE(point.isClamped);
    std::optional<TrackClaim> claim;
    screen->GetLeagueReward(1, [&](const TrackClaim& c) { claim = c; });
    ASSERT_TRUE(StepUntil([&] { return claim.has_value(); }));
    ASSERT_TRUE(claim->ok) << claim->message;
    EXPECT_EQ(claim->reward.rewardValue, point.rewardValue);

    // Read from the backend through a separate client, so the comparison doesn't rest on anything
    // the lobby has stored.
    nlohmann::json account = Snapshot("device-claim");
    EXPECT_EQ(account["userData"]["coin"], lobby.mirror->userData->coin);
    EXPECT_EQ(account["userData"]["gem"], lobby.mirror->userData->gem);
    // The backend numbers points from 0, so the screen's point 1 is pointId 0 there. Stays false
    // if the account has no such entry, which fails the check as well.
    bool claimedOnServer = false;
    for (const auto& p : account["leaguesData"])
        if (p["pointId"] == 0) claimedOnServer = p["isClamped"] == 1;
    EXPECT_TRUE(claimedOnServer);

    // A second claim is refused on the client; the backend refuses one that gets there anyway.
    claim.reset();
    screen->GetLeagueReward(1, [&](const TrackClaim& c) { claim = c; });
    // No StepUntil here: the refusal has to arrive within the call itself, without a round trip to
    // the backend.
    ASSERT_TRUE(claim);
    EXPECT_FALSE(claim->ok);
    std::optional<ResponseGetRewardOfLeagues> again;
    // Goes past the screen and its check straight to the API, again with 0 for point 1, so that
    // the backend itself has to answer with 403.
    GSProgressionMgrAPI::Of(lobby.world)->GetRewardOfLeagues({0}, [&](const ResponseGetRewardOfLeagues& r) {
        again = r;
    });
    ASSERT_TRUE(StepUntil([&] { return again.has_value(); }));
    EXPECT_EQ(again->statusCode, 403);
    EXPECT_EQ(Snapshot("device-claim")["userData"]["coin"], lobby.mirror->userData->coin);

    // A box point: the box it names is opened and the mirror follows the backend.
    int boxPoint = 0;
    for (int k = 1; k < static_cast<int>(lobby.mirror->leagueConfigs->checkPoints.size()) && !boxPoint; ++k) {
        CheckPoint p;
        lobby.mirror->leagueConfigs->TryGetCheckPoint(k, p);
        if (p.isUnlocked && p.rewardTypeId == CheckPoint::kBoxType) boxPoint = k;
    }
    ASSERT_GT(boxPoint, 0);
    claim.reset();
    screen->GetLeagueReward(boxPoint, [&](const TrackClaim& c) { claim = c; });
    ASSERT_TRUE(StepUntil([&] { return claim.has_value(); }));
    ASSERT_TRUE(claim->ok) << claim->message;
    // A single claim callback carries both the reward and the opened box, so the coins compared
    // below are those after the opening.
    EXPECT_TRUE(claim->boxOpened);
    EXPECT_GT(claim->box.coinReceived, 0);
    account = Snapshot("device-claim");
    EXPECT_EQ(account["userData"]["coin"], lobby.mirror->userData->coin);
}

// Calls the script actions as plain functions and checks both their JSON answers and what they
// leave in the lobby. The second account has more trophies and another country, so the player is
// 2nd of 2 globally and 1st of 1 in the country ranking.
TEST_F(TracksBackend, ScriptActionsRunThroughTheScreens) {
    MakePlayer("device-top", "Topp", 300, "FR");
    MakePlayer("device-script", "Skip", 120, "NZ");
    SignIn("device-script");
    struct Result {
        bool ok = false;
        nlohmann::json answer;
    };
    // Turns an action's callback into a return value by stepping the world until the reply comes.
    // On a time-out it returns a Result with ok false, but the EXPECT has already recorded the
    // failure, so a check that expects a refusal can't pass unnoticed on a missing reply.
    auto run = [&](void (*action)(World&, const std::vector<std::string>&, TrackScriptActions::Reply),
                   std::vector<std::string> args) {
        std::optional<Result> result;
        action(lobby.world, args, [&](bool ok, nlohmann::json answer) {
            result = Result{ok, std::move(answer)};
        });
        EXPECT_TRUE(StepUntil([&] { return result.has_value(); }));
        return result.value_or(Result{});
    };

    Result board = run(TrackScriptActions::Leaderboard, {"global"});
    ASSERT_TRUE(board.ok) << board.answer.dump();
    EXPECT_EQ(board.answer["count"], 2);
    EXPECT_EQ(board.answer["ownRank"], 2);
    // Nothing was pressed in this test: the action itself has to bring up the screen.
    EXPECT_EQ(lobby.lobby.manager->GetCurrentScreen()->GetScreenType(), "ScreenLeaderboard");
    Result country = run(TrackScriptActions::Leaderboard, {"country"});
    ASSERT_TRUE(country.ok);
    EXPECT_EQ(country.answer["count"], 1);
    EXPECT_EQ(country.answer["ownRank"], 1);
    EXPECT_FALSE(run(TrackScriptActions::Leaderboard, {"weekly"}).ok);

    // Taken before the claim, so the mirror can be checked for a rise by exactly the reward in the
    // answer.
    const int coins = lobby.mirror->userData->coin;
    Result claim = run(TrackScriptActions::ClaimLeague, {"1"});
    ASSERT_TRUE(claim.ok) << claim.answer.dump();
    EXPECT_EQ(claim.answer["status"], 200);
    EXPECT_EQ(lobby.mirror->userData->coin, coins + claim.answer["reward"]["rewardValue"].get<int>());
    EXPECT_EQ(Snapshot("device-script")["userData"]["coin"], lobby.mirror->userData->coin);
    Result again = run(TrackScriptActions::ClaimLeague, {"1"});
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.answer["error"], "This reward has already been claimed");
    EXPECT_FALSE(run(TrackScriptActions::ClaimLeague, {"30"}).ok) << "locked";
    // An argument that isn't a number has to come back as a failed reply, not as an exception or
    // as silence.
    EXPECT_FALSE(run(TrackScriptActions::ClaimLeague, {"one"}).ok);
    // Mastery point 1 of the selected hero (10 trophies) is reached with 120 + 12.
    Result mastery = run(TrackScriptActions::ClaimMastery, {"1", "1"});
    EXPECT_TRUE(mastery.ok) << mastery.answer.dump();
    EXPECT_EQ(Snapshot("device-script")["userData"]["coin"], lobby.mirror->userData->coin);
    // One argument is refused where two were accepted above.
    EXPECT_FALSE(run(TrackScriptActions::ClaimMastery, {"1"}).ok);
}

}  // namespace
}  // namespace kestrel::test
