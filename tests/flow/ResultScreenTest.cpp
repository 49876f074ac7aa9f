// The result screen: the outcome, "ENDGAME" with the rank, the reward panel, and what happens
// when the backend does not answer. The backend is answered by hand; time is the world's.
#include "FlowWorld.h"
#include "battle/IBattleCharacter.h"
#include "flow/BattleResults.h"
#include "flow/FlowUI.h"
#include "flow/LoadingMgr.h"
#include "flow/NetworkMgr.h"
#include "flow/UIGameOver.h"
#include "foundation/Constant.h"
#include "foundation/KestrelConfig.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISceneView.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "showcase/ModelStage.h"
#include "showcase/UIHeroModel.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

class Killer : public IBattleCharacter {
public:
    bool BattleInitiate(int) override { return true; }
    bool BattleInitiateBot(int, HeroType, std::uint8_t, const std::string&, int) override { return true; }
    int BattlePlayerId() const override { return 2001; }
    HeroType BattleHero() const override { return HeroType::Jenny; }
    int BattleHeroLevel() const override { return 1; }
    std::string BattleDisplayName() const override { return "Bot Jenny"; }
    bool BattleIsDead() const override { return false; }
    void BattleDead() override {}
    void BattleVictory() override {}
    void BattleShowHealthBar(bool) override {}
};

nlohmann::json BattleEnd(int coin, int trophies, int boxId) {
    return {
        {"coin", coin},
        {"trophies", trophies},
        {"star", 2},
        {"boxDetail", {{"boxId", boxId}, {"countdown", 0}, {"timeStartCountdown", 0}, {"isOpenNow", false}}}};
}
BackendReply EndGameAnswer(int coin = 40, int trophies = 8, int boxId = 0) {
    return FakeBackendClient::Ok({{"data", BattleEnd(coin, trophies, boxId)}});
}

int EndGameCall(FlowWorld& f) {
    return f.LastCall("event", "ENDGAME");
}
KestrelConfig& Settings(FlowWorld& f) {
    return *KestrelConfig::Of(*f.world);
}
bool Tap(FlowWorld& f, Ref<Button> button) {
    return button && flowui::Tap(*f.world, button->gameObject());
}

// Continue, then the reward panel once the loading behind it is done.
void ContinueToRewards(FlowWorld& f, UIGameOver& screen) {
    f.Step(int(1.5f / FlowWorld::kFrame));  // the outcome has appeared
    ASSERT_TRUE(Tap(f, screen.btnContinue));
    ASSERT_TRUE(
        f.StepUntil([&] { return screen.RewardsShown() && LoadingMgr::Of(*f.world)->IsLoadingDone(); }, 300));
    // The loading screen fades away while the content slides in; the box picture follows.
    ASSERT_TRUE(f.StepUntil([&] { return !LoadingMgr::Of(*f.world)->IsShown(); }, 100));
    f.Step(35);
}

// The stage's model stands where its camera sees it, and the stage's view is drawn in the panel.
void ExpectModelInView(FlowWorld& f, const ModelStage& stage, const UIHeroModel& model, const char* panel) {
    EXPECT_TRUE(model.gameObject().activeInHierarchy()) << panel;
    EXPECT_TRUE(stage.Sees(model.transform().position() + glm::vec3(0, 0.9f, 0))) << panel;
    bool drawn = false;
    for (const UIDrawItem& item : UISystem::Of(*f.world).DrawList()) {
        const auto* view = dynamic_cast<const UISceneView*>(item.graphic);
        if (view && item.alpha >= view->minAlpha && view->cameraObject.get() == &stage.camera->gameObject())
            drawn = true;
    }
    EXPECT_TRUE(drawn) << panel << ": the model's view is not drawn";
}

struct Outcome {
    const char* name;
    int rank;  // 1: victory
    bool killer;
    const char* result;
    HeroType outcomeModel;  // who stands in the outcome panel
};

class OutcomeTest : public ::testing::TestWithParam<Outcome> {};

TEST_P(OutcomeTest, ShowsTheOutcomeSendsTheRankAndShowsItWithTheRewards) {
    const Outcome c = GetParam();
    FlowWorld f;
    Killer killer;
    UIGameOver& screen = c.rank == 1 ? UIGameOver::ShowVictory(*f.world, HeroType::Tom)
                                     : UIGameOver::ShowDefeat(*f.world, c.rank, c.killer ? &killer : nullptr);
    f.Step();
    EXPECT_EQ(screen.ResultText(), c.result);
    EXPECT_EQ(screen.RankText(), "Rank: #" + std::to_string(c.rank));
    // The killer's group holds the killer, or the winner's own hero; a zone death has none.
    EXPECT_EQ(screen.objKiller->activeSelf(), c.rank == 1 || c.killer);
    EXPECT_EQ(screen.HasKiller(), c.killer);
    EXPECT_EQ(screen.txtKiller->plainText(), c.killer ? "Killed by: Bot Jenny" : "");
    EXPECT_EQ(screen.KillerModelHero(), c.outcomeModel);
    f.Step(int(1.5f / FlowWorld::kFrame));  // faded in, the killer group slid in
    if (c.outcomeModel != HeroType::None)
        ExpectModelInView(f, *screen.killerStage, *screen.killerModel, "outcome");
    const int call = EndGameCall(f);
    ASSERT_GE(call, 0);
    EXPECT_EQ(f.backend->calls[call].attributes["rank"], c.rank);
    EXPECT_FALSE(f.backend->calls[call].idempotencyKey.empty());
    f.backend->Answer(call, EndGameAnswer(55, 7));
    ContinueToRewards(f, screen);
    EXPECT_EQ(screen.txtYourRank->plainText(), "#" + std::to_string(c.rank));
    EXPECT_EQ(screen.txtGold->plainText(), "55");
    EXPECT_EQ(screen.txtTrophies->plainText(), "7");
    EXPECT_EQ(f.world->scenes().activeScene().name(), Constant::SCENE_EMPTY);
    // The outcome's model is gone; the player's own hero stands in the reward panel.
    EXPECT_EQ(screen.KillerModelHero(), HeroType::None);
    EXPECT_EQ(screen.RewardModelHero(), HeroType::Tom);
    ExpectModelInView(f, *screen.rewardStage, *screen.rewardModel, "rewards");
}

INSTANTIATE_TEST_SUITE_P(Results, OutcomeTest,
                         ::testing::Values(Outcome{"Victory", 1, false, "Victory", HeroType::Tom},
                                           Outcome{"KilledByAHero", 4, true, "Defeated", HeroType::Jenny},
                                           Outcome{"KilledByTheZone", 9, false, "Defeated", HeroType::None}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box won shows its picture, fading to white; box id 0 shows none and the icon stays dark.
TEST(ResultScreen, TheBoxIconShowsOnlyABoxThatWasWon) {
    for (const int boxId : {0, 1}) {
        SCOPED_TRACE(boxId);
        FlowWorld f;
        UIGameOver& screen = UIGameOver::ShowDefeat(*f.world, 3, nullptr);
        f.Step();
        f.backend->Answer(EndGameCall(f), EndGameAnswer(10, 5, boxId));
        ContinueToRewards(f, screen);
        const Image& icon = *screen.imgBoxIcon;
        if (boxId == 0) {
            EXPECT_EQ(icon.sprite, "box_wood");  // a box's black silhouette, not a dark square
            EXPECT_FLOAT_EQ(icon.color().r, 0.0f);
            EXPECT_FLOAT_EQ(icon.color().a, 0.75f);
        } else {
            EXPECT_EQ(icon.sprite, "box_wood");
            EXPECT_FLOAT_EQ(icon.color().r, 1.0f);
            EXPECT_FLOAT_EQ(icon.color().a, 1.0f);
        }
    }
}

// How an "ENDGAME" can go wrong: no answer at all (the dialog after the time-out), an error,
// or an answer without its record (the dialog at once).
struct Failure {
    const char* name;
    std::function<void(FlowWorld&, int call)> fail;
    float dialogAfter;  // seconds after the request
};

class EndGameFailureTest : public ::testing::TestWithParam<Failure> {};

TEST_P(EndGameFailureTest, OffersRetryOrHomeAndTheRetryCountsOnce) {
    const Failure c = GetParam();
    FlowWorld f;
    UIGameOver& screen = UIGameOver::ShowDefeat(*f.world, 6, nullptr);
    f.Step();
    const int first = EndGameCall(f);
    ASSERT_GE(first, 0);
    const float sentAt = f.Time();
    c.fail(f, first);
    ASSERT_TRUE(f.StepUntil([&] { return f.links().openDialog.has_value(); }, 1000));
    EXPECT_NEAR(f.Time() - sentAt, c.dialogAfter, 2 * FlowWorld::kFrame);
    const FlowDialog dialog = *f.links().openDialog;
    EXPECT_EQ(dialog.title, UIGameOver::kErrorTitle);
    EXPECT_EQ(dialog.button, "Retry");
    EXPECT_EQ(dialog.secondButton, "Home");
    EXPECT_TRUE(Settings(f).BATTLE_END_DATA == nullptr);

    ASSERT_TRUE(f.links().PressDialog(0));  // Retry
    const int second = EndGameCall(f);
    ASSERT_GT(second, first);
    EXPECT_EQ(f.backend->calls[second].idempotencyKey, f.backend->calls[first].idempotencyKey);
    EXPECT_EQ(f.backend->calls[second].attributes["rank"], 6);
    // A late answer to the first send and the answer to the retry: one result.
    if (std::string(c.name) == "NoAnswer") f.backend->Answer(first, EndGameAnswer(30, 4));
    f.backend->Answer(second, EndGameAnswer(30, 4));
    f.Step(2);
    EXPECT_FALSE(screen.GetData().isEmpty);
    ASSERT_NE(Settings(f).BATTLE_END_DATA, nullptr);
    EXPECT_EQ(Settings(f).BATTLE_END_DATA->coin, 30);
    EXPECT_TRUE(BattleResults::Of(*f.world).pending().empty());
    // The retry's own watch finds the result and stays quiet.
    f.Step(int(UIGameOver::kEndGameTimeOut / FlowWorld::kFrame) + 5);
    EXPECT_FALSE(f.links().openDialog.has_value());
    EXPECT_EQ(EndGameCall(f), second);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EndGameFailureTest,
    ::testing::Values(Failure{"NoAnswer", [](FlowWorld&, int) {}, UIGameOver::kEndGameTimeOut},
                      Failure{"Error",
                              [](FlowWorld& f, int call) {
                                  f.backend->Answer(call, FakeBackendClient::Error({{"rank", "refused"}}));
                              },
                              FlowWorld::kFrame},
                      Failure{"NoData",
                              [](FlowWorld& f, int call) {
                                  f.backend->Answer(call, FakeBackendClient::Ok(nlohmann::json::object()));
                              },
                              FlowWorld::kFrame}),
    [](const auto& info) { return std::string(info.param.name); });

// A result the backend refuses for its proof can never be paid: the dialog says so and offers
// only going home, also when a retry dialog is open already; nothing is sent again, and the other
// pending result and the lobby's unapplied record stay. A transient error keeps "Retry" (above).
TEST(ResultScreen, AProofRefusalOffersOnlyHomeAndLosesNothingElse) {
    struct Case {
        const char* code;
        bool retryDialogFirst;  // no answer in time first, then the refusal
    } cases[] = {{"RECORD_INVALID", false},
                 {"RECORD_MISSING", true},
                 {"RECORD_WRONG_ACCOUNT", false},
                 {"BATTLE_LOG_DIVERGED", false},
                 {"OFFLINE_UNVERIFIED", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        FlowWorld f;
        BattleResults& results = BattleResults::Of(*f.world);
        const std::string older = results.NewKey("older");
        results.AddPending(9, older);
        auto unapplied = std::make_shared<GSBattleEnd>();
        unapplied->isEmpty = false;
        unapplied->coin = 7;
        Settings(f).BATTLE_END_DATA = unapplied;

        UIGameOver& screen = UIGameOver::ShowDefeat(*f.world, 6, nullptr);
        f.Step();
        const int call = EndGameCall(f);
        ASSERT_GE(call, 0);
        if (k.retryDialogFirst) {
            ASSERT_TRUE(f.StepUntil([&] { return f.links().openDialog.has_value(); }, 1000));
            EXPECT_EQ(f.links().openDialog->button, "Retry");
        }
        f.backend->Answer(call, FakeBackendClient::Error({{"code", k.code}, {"message", "refused"}}));
        f.Step(2);
        ASSERT_TRUE(f.links().openDialog.has_value());
        EXPECT_EQ(f.links().openDialog->title, UIGameOver::kRefusedTitle);
        EXPECT_EQ(f.links().openDialog->button, "Home");
        EXPECT_TRUE(f.links().openDialog->secondButton.empty());
        // Nothing is sent again, not even after the time-out.
        f.Step(int(UIGameOver::kEndGameTimeOut / FlowWorld::kFrame) + 5);
        EXPECT_EQ(f.CountCalls("event", "ENDGAME"), 1);
        EXPECT_EQ(f.links().openDialog->title, UIGameOver::kRefusedTitle);
        const auto pending = results.pending();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].key, older);
        ASSERT_EQ(Settings(f).BATTLE_END_DATA, unapplied);
        EXPECT_FALSE(unapplied->isEmpty);
        EXPECT_TRUE(screen.GetData().isEmpty);

        ASSERT_TRUE(f.links().PressDialog(0));
        ASSERT_TRUE(f.StepUntil([&] { return f.LastCall("auth") >= 0; }, 600)) << "did not go home";
    }
}

// Home from the dialog: the result stays pending on the device and the next sign-in sends it
// again with its key; so does the next run of the game if this one quits first.
TEST(ResultScreen, AnUnansweredResultIsSentAgainAfterTheNextSignIn) {
    TempFolder device;
    std::string key;
    {
        FlowWorld::Setup setup;
        setup.dataFolder = device.path;
        FlowWorld f(std::move(setup));
        UIGameOver::ShowDefeat(*f.world, 5, nullptr);
        f.Step();
        key = f.backend->calls[EndGameCall(f)].idempotencyKey;
        ASSERT_TRUE(f.StepUntil([&] { return f.links().openDialog.has_value(); }, 1000));
        ASSERT_TRUE(f.links().PressDialog(1));  // Home
        // The hung request ends in its client's time-out (before the sign-in queued behind it).
        f.backend->Answer(EndGameCall(f), FakeBackendClient::Error({{"http", "timed out"}}));
        ASSERT_TRUE(f.StepUntil([&] { return f.LastCall("auth") >= 0; }, 600));
        f.backend->Answer(f.LastCall("auth"), SignedIn());
        ASSERT_TRUE(f.StepUntil([&] { return f.CountCalls("event", "ENDGAME") == 2; }, 300));
        EXPECT_EQ(f.backend->calls[EndGameCall(f)].idempotencyKey, key);
        ASSERT_TRUE(
            f.StepUntil([&] { return f.world->scenes().activeScene().name() == Constant::SCENE_MENU; }, 600));
        EXPECT_EQ(UIGameOver::Of(*f.world), nullptr);
        ASSERT_EQ(BattleResults::Of(*f.world).pending().size(), 1u);  // never answered
    }
    FlowWorld::Setup setup;
    setup.dataFolder = device.path;
    FlowWorld f(std::move(setup));
    f.world->scenes().LoadScene(Constant::SCENE_LOADING);
    ASSERT_TRUE(f.StepUntil([&] { return f.LastCall("auth") >= 0; }, 600));
    f.backend->Answer(f.LastCall("auth"), SignedIn());
    ASSERT_TRUE(f.StepUntil([&] { return EndGameCall(f) >= 0; }, 300));
    const auto& resent = f.backend->calls[EndGameCall(f)];
    EXPECT_EQ(resent.idempotencyKey, key);
    EXPECT_EQ(resent.attributes["rank"], 5);
    f.backend->Answer(EndGameCall(f), EndGameAnswer(12, 3));
    f.Step(2);
    EXPECT_TRUE(BattleResults::Of(*f.world).pending().empty());
    ASSERT_NE(Settings(f).BATTLE_END_DATA, nullptr);
    EXPECT_EQ(Settings(f).BATTLE_END_DATA->coin, 12);
}

// "Battle again" leaves the room and keeps this battle's record for the lobby: the next
// battle's record adds to it rather than replacing it, until the lobby has applied them.
TEST(ResultScreen, BattleAgainKeepsTheRecordUntilTheLobbyAppliesIt) {
    auto relay = relay::LoopbackRelay::Create();
    FlowWorld::Setup setup;
    setup.loopback = relay;
    FlowWorld f(std::move(setup));
    NetworkMgr& network = *NetworkMgr::Of(*f.world);
    ASSERT_TRUE(f.StepUntil([&] { return network.IsJoinLobby; }, 200));
    auto battle = [&](int rank, int coin, int trophies, int boxId, bool again) {
        if (!network.IsSearching() && !network.IsJoinedRoom())
            network.Battle(false, [] {});  // else battle again
        ASSERT_TRUE(f.StepUntil([&] { return network.IsJoinedRoom(); }, 200));
        // Battle again loads the battle; its result comes once it has started.
        ASSERT_TRUE(f.StepUntil([&] { return !LoadingMgr::Of(*f.world)->IsShown(); }, 300));
        UIGameOver& screen = UIGameOver::ShowDefeat(*f.world, rank, nullptr);
        f.Step();
        f.backend->Answer(EndGameCall(f), EndGameAnswer(coin, trophies, boxId));
        ContinueToRewards(f, screen);
        EXPECT_FALSE(f.client().InRoom());  // continue left the room
        if (again) {
            ASSERT_TRUE(Tap(f, screen.btnBattleAgain));
            EXPECT_TRUE(network.IsSearching());
            ASSERT_TRUE(f.StepUntil([&] { return UIGameOver::Of(*f.world) == nullptr; }, 200));
        }
    };
    battle(2, 70, 11, 2, true);
    ASSERT_NE(Settings(f).BATTLE_END_DATA, nullptr);
    EXPECT_EQ(Settings(f).BATTLE_END_DATA->coin, 70);
    EXPECT_EQ(Settings(f).BATTLE_END_DATA->boxDetail.boxId, 2);
    battle(7, 20, 3, 0, false);
    const GSBattleEnd& both = *Settings(f).BATTLE_END_DATA;
    EXPECT_FALSE(both.isEmpty);
    EXPECT_EQ(both.coin, 90);
    EXPECT_EQ(both.trophies, 14);
    EXPECT_EQ(both.star, 4);
    EXPECT_EQ(both.boxDetail.boxId, 2);  // the box won first is still to be shown
    // Once the lobby has applied it (and marked it empty), the next record stands alone.
    Settings(f).BATTLE_END_DATA->isEmpty = true;
    battle(1, 100, 20, 0, false);
    EXPECT_EQ(Settings(f).BATTLE_END_DATA->coin, 100);
    EXPECT_EQ(Settings(f).BATTLE_END_DATA->boxDetail.boxId, 0);
}

}  // namespace
}  // namespace kestrel::test
