/*
 * Drives GameServerMgr through sign-in, configuration fetch, account creation and device
 * registration against a backend answered by hand. Sign-in and registration reach the backend
 * during a frame, whereas GetServerConfig and InitiateAccount record their call at once. Replies
 * take effect only in a later frame, so tests follow the order request, frame if needed, answer,
 * frame, check. Results are read from the mirror, the settings, the config, the log and the list
 * of recorded calls.
 */
#include "gameserver/GameServerMgr.h"

#include "GameServerWorld.h"
#include "foundation/TutorialContant.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrel::test {

namespace {
// The extra braces turn heroesData and boxesData into arrays holding one object each. Hero index 2
// is the one later looked up as Jenny, and the box with boxId 2 is later found under index 1.
nlohmann::json Snapshot() {
    return {{"userData", {{"IsInitiateAccount", 1}, {"displayName", "Hero-7"}, {"coin", 50}, {"heroSelectedId", 2}}},
            {"heroesData", {{{"index", 2}, {"heroLevel", 3}, {"heroCard", 4}}}},
            {"boxesData", {{{"boxId", 2}, {"index", 1}, {"countdown", 0}}}},
            {"dailyReward", {{"day", 9}, {"rewards", {1, 2}}}}};
}

// The account flag and the snapshot travel in the script data, while userId and newPlayer sit at
// the top level of the reply.
BackendReply SignedIn(const std::string& userId = "u7") {
    return FakeBackendClient::Ok({{"IsInitiateAccount", 1}, {"authenticateData", Snapshot()}},
                                 {{"userId", userId}, {"newPlayer", false}});
}
}  // namespace

// The world owns the manager and mgr only points to it. Tests that loop over replies may build a
// separate world per case, so that one case's state does not reach the next.
struct GameServerMgrTest : ::testing::Test {
    GameServerWorld gs;
    GameServerMgr* mgr = nullptr;
    void SetUp() override { mgr = &gs.Add<GameServerMgr>(); }
};

TEST_F(GameServerMgrTest, SignInWaitsForTheBackendFillsTheMirrorAndFetchesConfigOnce) {
    gs.backend->isAvailable = false;
    // The stored version is sent along with the configuration request, where the test expects to
    // find the 4 again.
    gs.settings->SetInt(GameServerMgr::VERSION_CONFIG, 4);
    mgr->Authenticate();
    // Several frames pass to show that the pending sign-in keeps waiting and sends nothing while
    // the backend is unavailable.
    for (int i = 0; i < 3; ++i) gs.Frame();
    EXPECT_TRUE(gs.backend->calls.empty());

    gs.backend->isAvailable = true;
    gs.Frame();
    ASSERT_EQ(gs.backend->calls.size(), 1u);
    EXPECT_EQ(gs.backend->last().kind, "auth");
    EXPECT_EQ(gs.backend->last().key, "") << "sign-in carries no display name";

    gs.backend->Answer(SignedIn());
    EXPECT_FALSE(mgr->IsAuthenticate()) << "replies wait for a frame";
    gs.Frame();
    EXPECT_TRUE(mgr->IsAuthenticate());
    EXPECT_EQ(mgr->localUserId, "u7");
    ASSERT_TRUE(gs.mirror->userData);
    EXPECT_EQ(gs.mirror->userData->coin, 50);
    EXPECT_EQ(gs.config->userData, gs.mirror->userData);
    auto hero = gs.mirror->heroesData->GetHeroData(HeroType::Jenny);
    EXPECT_TRUE(hero->hasData);
    EXPECT_EQ(hero->Level(), 3);
    EXPECT_EQ(gs.mirror->boxConfigs->GetGSBoxData(1).boxId, 2);
    EXPECT_EQ(gs.mirror->shopConfigs->gsDailyReward.day, 9);

    // The configuration request goes out in the same frame that handles the sign-in reply, without
    // a call from the test.
    ASSERT_EQ(gs.backend->calls.size(), 2u);
    EXPECT_EQ(gs.backend->last().key, "STATCONFIG");
    EXPECT_EQ(gs.backend->last().attributes, (nlohmann::json{{"version", 4}}));
    // The version in the reply replaces the stored 4, and the joined names arrive in the config as
    // two separate entries.
    gs.backend->Answer(FakeBackendClient::Ok({{"response", {{"botNameArray", "Ann_Bob"}}}, {"version", 9}}));
    gs.Frame();
    EXPECT_EQ(gs.settings->GetInt(GameServerMgr::VERSION_CONFIG), 9);
    EXPECT_EQ(gs.config->botNameArray, (std::vector<std::string>{"Ann", "Bob"}));

    // A later sign-in refreshes the mirror but asks for no configuration.
    mgr->Authenticate();
    gs.Frame();
    ASSERT_EQ(gs.backend->calls.size(), 3u);
    nlohmann::json richer = Snapshot();
    richer["userData"]["coin"] = 80;
    gs.backend->Answer(FakeBackendClient::Ok({{"IsInitiateAccount", 1}, {"authenticateData", richer}}, {{"userId", "u7"}}));
    gs.Frame();
    EXPECT_EQ(gs.mirror->userData->coin, 80);
    // The three calls are the first sign-in, the configuration request and the second sign-in. The
    // explicit GetServerConfig below adds none either.
    EXPECT_EQ(gs.backend->calls.size(), 3u);
    mgr->GetServerConfig();
    EXPECT_EQ(gs.backend->calls.size(), 3u);
}

TEST_F(GameServerMgrTest, ConfigVersionIsStoredOnlyWhenTheSettingsAllowAndTheReplyIsGood) {
    struct Case {
        const char* what;
        bool configOnLoad;
        BackendReply reply;
        int storedVersion;
        bool exceptionLogged;
    };
    // The stored version starts at 2, so an expected 2 means it was left alone. A good reply
    // without a version stores 0, which is not the same as keeping the old number. The error reply
    // does carry version 6, and it is still ignored. The malformed case has a number where the
    // names should be text, which raises an exception that is logged before any version is stored.
    const Case cases[] = {
        {"stored", false, FakeBackendClient::Ok({{"response", nlohmann::json::object()}, {"version", 6}}), 6, false},
        {"version absent", false, FakeBackendClient::Ok({{"response", nlohmann::json::object()}}), 0, false},
        {"config on load", true, FakeBackendClient::Ok({{"response", nlohmann::json::object()}, {"version", 6}}), 2, false},
        {"error reply", false, FakeBackendClient::Error({{"code", "BUSY"}}, {{"version", 6}}), 2, false},
        {"malformed", false, FakeBackendClient::Ok({{"response", {{"botNameArray", 5}}}, {"version", 6}}), 2, true},
    };
    for (const Case& c : cases) {
        // A manager asks for its configuration only once, so each case needs a new one.
        GameServerWorld world;
        GameServerMgr& m = world.Add<GameServerMgr>();
        world.settings->SetInt(GameServerMgr::VERSION_CONFIG, 2);
        world.config->GET_CONFIG_ON_LOAD = c.configOnLoad;
        LogCapture log;
        m.GetServerConfig();
        ASSERT_EQ(world.backend->calls.size(), 1u) << c.what;
        // Set as soon as the request is sent, before any answer. That is why an error or malformed
        // reply does not lead to another request either.
        EXPECT_TRUE(m.hasConfig);
        world.backend->Answer(c.reply);
        world.Frame();
        EXPECT_EQ(world.settings->GetInt(GameServerMgr::VERSION_CONFIG), c.storedVersion) << c.what;
        EXPECT_EQ(log.Contains("[ex]"), c.exceptionLogged) << c.what;
        m.GetServerConfig();
        EXPECT_EQ(world.backend->calls.size(), 1u) << c.what << ": never asked twice in a run";
    }
}

TEST_F(GameServerMgrTest, DeviceWithoutGameAccountCreatesItAndLoadsAgain) {
    bool loadingBuilt = false;
    // Registered so that the manager's scene load has a target and the test can see it being
    // built.
    gs.world.scenes().RegisterScene("LoadingScene", [&](Scene&) { loadingBuilt = true; });
    // The hero remembered here comes back as heroId 3 in the REGISTER request.
    gs.settings->SetInt(TutorialContant::PREF_HERO_TUTORIAL, 3);
    mgr->Authenticate();
    gs.Frame();
    LogCapture log;
    gs.backend->Answer(FakeBackendClient::Ok({{"authenticateData", Snapshot()}}, {{"userId", "u7"}}));  // no flag: 0
    gs.Frame();
    EXPECT_TRUE(log.Contains("Account Initiate :0"));
    // The reply contains a complete snapshot, but without the account flag it does not count as a
    // sign-in.
    EXPECT_FALSE(mgr->IsAuthenticate());
    ASSERT_EQ(gs.backend->calls.size(), 2u);
    EXPECT_EQ(gs.backend->last().key, "REGISTER");
    EXPECT_EQ(gs.backend->last().attributes, (nlohmann::json{{"heroId", 3}}));

    gs.backend->Answer(FakeBackendClient::Response({{"coin", 10}}));
    // The first frame delivers the reply, and the scene load it requests has until the end of the
    // second to take place.
    gs.Frame();
    gs.Frame();
    EXPECT_EQ(gs.settings->GetInt(TutorialContant::PREF_TUTORIAL_STEP), GameServerMgr::kTutorialFinishedStep);
    EXPECT_TRUE(loadingBuilt);
    EXPECT_EQ(gs.world.scenes().activeScene().name(), "LoadingScene");
    EXPECT_NE(GameServerMgr::Of(gs.world), nullptr);
    EXPECT_EQ(GameServerMgr::Of(gs.world), mgr) << "the manager survives the scene load";
}

TEST_F(GameServerMgrTest, BadSignInRepliesChangeNothing) {
    struct Case {
        const char* what;
        BackendReply reply;
        const char* logged;
    };
    // A null text means that no particular log line is checked for that case. The second reply
    // says the account exists but brings no authenticateData, so the flag alone is not enough.
    const Case cases[] = {
        {"error", FakeBackendClient::Error({{"code", "UNAUTHORIZED"}}), nullptr},
        {"empty snapshot", FakeBackendClient::Ok({{"IsInitiateAccount", 1}}, {{"userId", "u7"}}), "Error, Authen has error"},
    };
    for (const Case& c : cases) {
        GameServerWorld world;
        GameServerMgr& m = world.Add<GameServerMgr>();
        m.Authenticate();
        world.Frame();
        LogCapture log;
        world.backend->Answer(c.reply);
        world.Frame();
        EXPECT_FALSE(m.IsAuthenticate()) << c.what;
        EXPECT_FALSE(world.mirror->userData) << c.what;
        // Only the sign-in itself was sent: no retry, no REGISTER and no configuration request
        // follow a bad reply.
        EXPECT_EQ(world.backend->calls.size(), 1u) << c.what;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        }
    }
}

TEST_F(GameServerMgrTest, AccountCreationReportsSuccessOnlyForItsOwnCodes) {
    struct Case {
        const char* what;
        BackendReply reply;
        bool success;
        std::string text;
    };
    // The numeric ErrorCode decides for error replies: 101 counts as success with an empty text,
    // while 7 or a missing ErrorCode is a failure. A created account passes on the response object
    // as compact JSON.
    const Case cases[] = {
        {"created", FakeBackendClient::Response({{"coin", 10}}), true, R"({"coin":10})"},
        {"already exists", FakeBackendClient::Error({{"code", "ACCOUNT_EXISTS"}, {"ErrorCode", 101}}), true, ""},
        {"other code", FakeBackendClient::Error({{"code", "X"}, {"ErrorCode", 7}}), false, ""},
        {"no code", FakeBackendClient::Error({{"code", "BUSY"}}), false, ""},
    };
    for (const Case& c : cases) {
        // Stays empty until the callback runs, which separates "not called" from "called with
        // false". The callback refers to this local, so the reply has to be delivered within the
        // same pass of the loop.
        std::optional<std::pair<bool, std::string>> got;
        mgr->InitiateAccount(5, [&](bool ok, const std::string& text) { got.emplace(ok, text); });
        EXPECT_EQ(gs.backend->last().attributes, (nlohmann::json{{"heroId", 5}}));
        gs.backend->Answer(c.reply);
        gs.Frame();
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->first, c.success) << c.what;
        EXPECT_EQ(got->second, c.text) << c.what;
    }
}

TEST_F(GameServerMgrTest, RegistrationTellsOldFromNewPlayers) {
    struct Case {
        const char* what;
        BackendReply reply;
        bool failed;
        std::optional<bool> oldPlayer;
    };
    // The callback receives the opposite of newPlayer. A missing flag reads as false, so that
    // player counts as an old one.
    const Case cases[] = {
        {"new", FakeBackendClient::Ok({}, {{"newPlayer", true}}), false, false},
        {"known", FakeBackendClient::Ok({}, {{"newPlayer", false}}), false, true},
        {"flag absent", FakeBackendClient::Ok({}), false, true},
        {"error", FakeBackendClient::Error({{"code", "BAD_NAME"}}), true, std::nullopt},
    };
    for (const Case& c : cases) {
        bool failed = false;
        // Remains empty after an error, which shows that only the failure callback ran.
        std::optional<bool> oldPlayer;
        mgr->RegisterDeviceId("Hero-1", [&] { failed = true; }, [&](bool old) { oldPlayer = old; });
        // Registration is sent during a frame, so last() would not show it before this.
        gs.Frame();
        EXPECT_EQ(gs.backend->last().key, "Hero-1");
        gs.backend->Answer(c.reply);
        gs.Frame();
        EXPECT_EQ(failed, c.failed) << c.what;
        EXPECT_EQ(oldPlayer, c.oldPlayer) << c.what;
    }
    // An empty name is replaced by the default one. The call is left unanswered, so the empty
    // callbacks are not put to use.
    mgr->RegisterDeviceId("", {}, {});
    gs.Frame();
    EXPECT_EQ(gs.backend->last().key, GameServerMgr::DEFAULT_NAME);
}

}  // namespace kestrel::test
