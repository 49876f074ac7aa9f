// The hero screen's operations against a real backend on loopback: after every step the
// account the backend keeps and the client's mirror agree.
#include "character/HeroTemplateConfigs.h"
#include "foundation/KestrelConfig.h"
#include "foundation/TutorialContant.h"
#include "gameserver/GSHeroesMgrAPI.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "integration/backend/BackendHarness.h"
#include "lobby/framework/UIManager.h"
#include "lobby/heroes/HeroScreens.h"
#include "lobby/heroes/HeroScriptActions.h"
#include "lobby/heroes/ScreenCharacter.h"
#include "lobby/home/HeroSelection.h"
#include "lobby/home/LobbyBuilder.h"
#include "lobby/home/ScreenHome.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"
#include "platform/ui/UISystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace kestrel::test {

namespace {
// A fresh folder of this test's own, removed with it.
struct Folder : TempDir {
    // The path comes from TempDir, so two tests running side by side keep separate settings.
    Folder() : TempDir("kestrel-heroes") {}
};

// One client of the backend in a World of its own. Members are destroyed in reverse order, so the
// folder outlives the world whose SettingsStore was given its path, and the references below point
// at components that live in that world.
struct Player {
    Folder folder;
    World world;
    std::shared_ptr<kestrel::BackendClient> backend;
    KestrelConfig& config;
    UIDataMgr& mirror;
    GameServerMgr& session;
    std::string deviceId;

    // Members are built in declaration order, not in the order of this list. The backend reads the
    // device id first and deviceId, declared after it, moves it away last. The comma expression
    // for config adds the SettingsStore to the world before EnableCopy runs on that world.
    Player(int port, std::string device)
        : backend(std::make_shared<kestrel::BackendClient>(Settings(port, device))),
          config((world.AddService<SettingsStore>(folder.path),
                  KestrelConfig::EnableCopy(world, KestrelConfig{}))),
          mirror(world.CreateObject("UIDataMgr").AddComponent<UIDataMgr>()),
          session(world.CreateObject("GameServerMgr").AddComponent<GameServerMgr>()),
          deviceId(std::move(device)) {
        // The system shares the very client held in backend, which is why Settled can read its
        // counts while the world's steps do the work.
        world.AddSystem<BackendSystem>(backend);
        UISystem::Of(world).SetScreenSize({1280, 720});
        mirror.LoadContent(ContentLoader::DefaultDir());
        mirror.InitData();
    }

    // Static because the constructor calls it while the first members are still being built. For
    // port 8080 the address becomes the loopback host followed by :8080.
    static BackendSettings Settings(int port, const std::string& deviceId) {
        BackendSettings s;
        s.url = "http://127.0.0.1:" + std::to_string(port);
        s.deviceId = deviceId;
        return s;
    }

    // The backend answers on its own thread: the wait is bounded by a deadline.
    bool StepUntil(const std::function<bool()>& done) {
        // The limit is 20 seconds of real time, whatever the number of steps, while each step
        // moves the world on by a sixtieth of a second. A condition that already holds returns
        // true before any step is taken.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step(1.0f / 60.0f);
            std::this_thread::yield();
        }
        return true;
    }
    // Both counts must be zero in the same check: with no call pending, a reply may still be
    // waiting to be handed out, and a comparison made then would be too early.
    bool Settled() {
        return StepUntil([&] { return backend->pendingCalls() == 0 && backend->readyReplies() == 0; });
    }

    // Also used later to refresh the mirror. The first wait may then hold at once from the earlier
    // sign-in, so it is the wait for Settled that lets the new replies arrive. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void SignIn() {
        session.Authenticate();
        ASSERT_TRUE(StepUntil([&] { return session.IsAuthenticate() && mirror.userData; }));
        ASSERT_TRUE(Settled());
    }

    // A new account owning Tom, signed in, with the server's stat configuration.
    void Bootstrap() {
        // Empty means no answer yet, which a plain bool could not tell from an answer of false.
        std::optional<bool> oldPlayer;
        session.RegisterDeviceId(
            "Robin", [] { ADD_FAILURE() << "registration failed"; }, [&](bool old) { oldPlayer = old; });
        ASSERT_TRUE(StepUntil([&] { return oldPlayer.has_value(); }));
        std::optional<bool> created;
        // The 1 is the hero the account begins with: the selection test later finds heroSelectedId
        // equal to 1.
        session.InitiateAccount(1, [&](bool ok, const std::string&) { created = ok; });
        ASSERT_TRUE(StepUntil([&] { return created.has_value(); }));
        ASSERT_TRUE(*created);
        world.GetService<SettingsStore>()->SetInt(TutorialContant::PREF_HERO_TUTORIAL, 1);
        SignIn();
    }

    // Kept as members because the tests go on using the manager after OpenHeroScreen returns.
    // Being declared after world, both are destroyed before it.
    LobbyScene lobby;
    HeroTemplateConfigs heroTemplates;
    // Gets to the hero screen the way a player does, through the home screen's button, with one
    // step in between after entering the lobby. A failed press is recorded but does not stop the
    // call, so callers check the returned pointer for null.
    ScreenCharacter* OpenHeroScreen() {
        heroTemplates = HeroTemplateConfigs::Load(ContentLoader::DefaultDir());
        LobbyOptions options;
        HeroScreens::Configure(options);
        lobby = LobbyBuilder::Build(world, heroTemplates.heroes, options);
        lobby.manager->EnterLobby();
        world.Step(1.0f / 60.0f);
        EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Screens/ScreenHome/Navigation/BtnHeroes"));
        return lobby.manager->GetScreen<ScreenCharacter>();
    }
};

// The backend's account and the mirror: coins, gems, the selected hero and every owned hero.
void ExpectSame(BackendHarness& harness, Player& player, const std::string& step) {
    // Needs a signed-in player, since userData is dereferenced below. The trace adds the step's
    // name to each failure, which tells apart the many calls from one test.
    SCOPED_TRACE(step);
    // The account is fetched by device id through the harness's client and not the player's, so
    // the two sides of the comparison come by different ways.
    nlohmann::json account = harness.Client().Snapshot(player.deviceId);
    ASSERT_TRUE(account.is_object()) << account.dump();
    const GSUserData& mine = *player.mirror.userData;
    EXPECT_EQ(account["userData"]["coin"], mine.coin);
    EXPECT_EQ(account["userData"]["gem"], mine.gem);
    EXPECT_EQ(account["userData"]["heroSelectedId"], mine.heroSelectedId);
    for (const auto& hero : account["heroesData"]) {
        auto model = player.mirror.heroesData->GetHeroData(static_cast<HeroType>(hero["index"].get<int>()));
        EXPECT_EQ(hero["heroLevel"], model->Level()) << hero.dump();
        EXPECT_EQ(hero["heroCard"], model->gsData->heroCard) << hero.dump();
    }
}
}  // namespace

TEST(HeroScreenBackend, UpgradesThroughTheScreenUntilTheCoinsRunOutAndTheBackendAgreesAtEachStep) {
    // Declared before the player, so the backend is still there while the player's client is being
    // destroyed.
    BackendHarness harness;
    Player player(harness.port, "device-heroes-upgrade");
    player.Bootstrap();
    ScreenCharacter* screen = player.OpenHeroScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->curHeroType, HeroType::Tom);
    ExpectSame(harness, player, "signed in");
    const int coins = player.mirror.userData->coin;
    // The bounds make the later steps come out as planned. With 120 coins, level 2 leaves 100 and
    // level 3 leaves 50, too few for the 100 of level 4. Below 70 the second upgrade would fail,
    // and from 170 on the third would succeed.
    ASSERT_GE(coins, 20 + 50);
    ASSERT_LT(coins, 20 + 50 + 100) << "the content's starting coins changed: rethink the steps";

    // No cards yet: refused here, nothing sent.
    EXPECT_EQ(screen->UpgradeButton(), ScreenCharacter::UpgradeResult::NoCard);
    // If a request had been sent after all, its effect would be in place by now and the comparison
    // would show it.
    ASSERT_TRUE(player.Settled());
    ExpectSame(harness, player, "refused for cards");

    // Cards from the developer request, seen after signing in again.
    GSHeroesMgrAPI& heroes = player.world.CreateObject("GSHeroesMgrAPI").AddComponent<GSHeroesMgrAPI>();
    bool added = false;
    // Forty cards cover the 10 and the 20 that the two upgrades take, leaving 10, so neither of
    // them is refused for cards.
    heroes.AddHeroCard(1, 40, [&](const ResponseAddHeroCard&) { added = true; });
    ASSERT_TRUE(player.StepUntil([&] { return added; }));
    player.SignIn();
    ExpectSame(harness, player, "cards added");

    // Level 2 through the button: 20 coins and 10 cards.
    std::optional<ResponseUpgradeHero> answer;
    ASSERT_EQ(screen->UpgradeButton([&](bool, const ResponseUpgradeHero& a) { answer = a; }),
              ScreenCharacter::UpgradeResult::Sent);
    // The world has not stepped since the first tap, so its answer has not been handed out and the
    // upgrade still counts as under way.
    EXPECT_EQ(screen->UpgradeButton(), ScreenCharacter::UpgradeResult::Pending) << "a second tap waits";
    ASSERT_TRUE(player.StepUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->statusCode, 200);
    EXPECT_EQ(player.mirror.userData->coin, coins - 20);
    EXPECT_EQ(screen->CurrentHero()->Level(), 2);
    ExpectSame(harness, player, "level 2");

    // Level 3 through the script action: 50 coins and 20 cards.
    std::optional<std::pair<bool, nlohmann::json>> reply;
    // The script passes the hero's number as text and gets back a flag with a JSON answer, both
    // kept in reply.
    HeroScriptActions::UpgradeHero(player.world, {"1"},
                                   [&](bool ok, nlohmann::json a) { reply.emplace(ok, a); });
    ASSERT_TRUE(player.StepUntil([&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->first) << reply->second.dump();
    EXPECT_EQ(reply->second["heroData"]["heroLevel"], 3);
    // The hero screen was opened at the start, yet the action ends with the home screen as the
    // current one.
    EXPECT_EQ(player.lobby.manager->GetCurrentScreen(), player.lobby.manager->GetScreen<ScreenHome>());
    ExpectSame(harness, player, "level 3");

    // Level 4 costs 100 coins: refused here, reported by the action, nothing sent.
    reply.reset();
    HeroScriptActions::UpgradeHero(player.world, {"1"},
                                   [&](bool ok, nlohmann::json a) { reply.emplace(ok, a); });
    // No step was taken since the call, so the refusal must have been given within the call
    // itself.
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->first);
    EXPECT_EQ(reply->second["error"], ScreenCharacter::NO_COIN);
    ASSERT_TRUE(player.Settled());
    ExpectSame(harness, player, "refused for coins");
}

TEST(HeroScreenBackend, ASelectionTheBackendRefusesIsPutBackSoBothNameTheSameHero) {
    BackendHarness harness;
    Player player(harness.port, "device-heroes-select");
    player.Bootstrap();
    ASSERT_NE(player.OpenHeroScreen(), nullptr);
    ASSERT_EQ(player.mirror.userData->heroSelectedId, 1);

    // The screen does not offer a hero the account lacks; the shared path sent it anyway.
    std::optional<bool> ok;
    HeroSelection::Ensure(player.world).Select(2, [&](bool accepted, std::uint8_t) { ok = accepted; });
    // The mirror takes the new hero at once, before the backend has answered. The refusal below
    // must then bring back the former value, 1.
    EXPECT_EQ(player.mirror.userData->heroSelectedId, 2);
    ASSERT_TRUE(player.StepUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
    EXPECT_EQ(player.mirror.userData->heroSelectedId, 1);
    ExpectSame(harness, player, "refused selection");

    // A locked hero cannot be selected from the script either; an owned one can.
    std::optional<std::pair<bool, nlohmann::json>> reply;
    HeroScriptActions::SelectHero(player.world, {"2"},
                                  [&](bool a, nlohmann::json j) { reply.emplace(a, j); });
    // As with the refused upgrade, the answer must come without a step, while the owned hero below
    // is given steps to get its answer.
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->first);
    reply.reset();
    HeroScriptActions::SelectHero(player.world, {"1"},
                                  [&](bool a, nlohmann::json j) { reply.emplace(a, j); });
    ASSERT_TRUE(player.StepUntil([&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->first) << reply->second.dump();
    ExpectSame(harness, player, "selected");
}

}  // namespace kestrel::test
