// The loading screen's phases and callbacks, and the start-up's sign-in with its time-outs.
#include "FlowWorld.h"
#include "flow/LoadingMgr.h"
#include "flow/LoadingScene.h"
#include "flow/UIButtonBattle.h"
#include "foundation/Constant.h"
#include "foundation/TutorialContant.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Runs the loading code in a simulated game and checks what a player would see of it. Each test
// builds its own FlowWorld, starts a loading or loads the loading scene, and then steps frames
// until a condition holds or a frame limit runs out. Time moves only with those steps, so the
// tests choose the frame in which the backend becomes available or a reply arrives. The sign-in
// tests leave requests unanswered until they call Answer themselves, using the index LastCall
// gives.
LoadingMgr& Loading(FlowWorld& f) {
    return *LoadingMgr::Of(*f.world);
}

TEST(LoadingMgrTest, TwoStepsRunBetweenThreePhasesAndCallTheCompletionOnce) {
    FlowWorld f;
    LoadingMgr& loading = Loading(f);
    std::vector<float> fillAtStep;
    int completions = 0;
    std::deque<LoadingMgr::LoadingStep> steps;
    for (int i = 0; i < 2; ++i)
        steps.push_back([&]() -> Routine {
            // The fill is read as the step begins, before its wait, so it shows how far the phase
            // ahead of that step brought the bar.
            fillAtStep.push_back(loading.Fill());
            co_await WaitSeconds(1.0f);  // a step takes as long as it needs
        });
    loading.StartLoading(std::move(steps), true);
    // Added after StartLoading on purpose: starting a loading drops the handlers already
    // registered, which the interruption test below relies on.
    loading.OnCompleteLoading.Add([&] { ++completions; });
    ASSERT_TRUE(f.StepUntil([&] { return loading.IsLoadingDone(); }, 500));
    ASSERT_EQ(fillAtStep.size(), 2u);
    // Two steps separate three equal phases, so the first step starts at 1/3, the second at 2/3,
    // and the last phase fills the bar to 1.
    EXPECT_NEAR(fillAtStep[0], 1.0f / 3.0f, 0.03f);
    EXPECT_NEAR(fillAtStep[1], 2.0f / 3.0f, 0.03f);
    EXPECT_NEAR(loading.Fill(), 1.0f, 0.03f);
    EXPECT_EQ(completions, 1);
    // The list is emptied once it has been called, so a later loading cannot call this handler
    // again.
    EXPECT_TRUE(loading.OnCompleteLoading.Empty());
    f.Step(60);  // auto-hide fades it out and lets touches through again
    EXPECT_FALSE(loading.IsShown());
    EXPECT_EQ(completions, 1);
}

TEST(LoadingMgrTest, AnInterruptedLoadingNeverCallsItsCompletion) {
    FlowWorld f;
    LoadingMgr& loading = Loading(f);
    int first = 0, second = 0;
    std::deque<LoadingMgr::LoadingStep> slow;
    slow.push_back([]() -> Routine { co_await WaitSeconds(5.0f); });
    loading.StartLoading(std::move(slow), false);
    loading.OnCompleteLoading.Add([&] { ++first; });
    f.Step(10);
    loading.StartLoading({}, false);
    loading.OnCompleteLoading.Add([&] { ++second; });
    ASSERT_TRUE(f.StepUntil([&] { return loading.IsLoadingDone(); }, 400));
    // Keeps stepping after the second loading is done, so that a late completion from the
    // interrupted one would still be counted.
    f.Step(300);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(LoadingMgrTest, TheOpaqueScreenTakesTheTouchesMeantForTheSceneBelow) {
    FlowWorld f;
    RectTransform& canvas = RectTransform::Of(f.world->CreateObject("Below"));
    canvas.gameObject().AddComponent<Canvas>();
    canvas.gameObject().AddComponent<GraphicRaycaster>();
    RectTransform& rt = canvas.CreateChild("Btn");
    rt.SetSizeDelta({200, 200});
    rt.gameObject().AddComponent<Image>();
    Button& button = rt.gameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    f.Step();
    std::deque<LoadingMgr::LoadingStep> steps;
    steps.push_back([]() -> Routine { co_await WaitSeconds(5.0f); });
    Loading(f).StartLoading(std::move(steps), true);
    f.Step();
    UISystem::Of(*f.world).Press("Below/Btn");
    EXPECT_EQ(clicks, 0);
    ASSERT_TRUE(f.StepUntil([&] { return !Loading(f).IsShown(); }, 600));
    // The same press now counts, which proves the button works and that the earlier zero came from
    // the screen covering it.
    UISystem::Of(*f.world).Press("Below/Btn");
    EXPECT_EQ(clicks, 1);
}

// The sign-in step with the backend becoming available `availableAfter` seconds after the step
// armed its first time-out, and answering the sign-in `signInAfter` seconds after it was asked.
struct SignInCase {
    float availableAfter;
    float signInAfter;
    // Whether this timing must end in the time-out dialog instead of the menu.
    bool dialog;
};

class SignInTimeOutTest : public ::testing::TestWithParam<SignInCase> {};

TEST_P(SignInTimeOutTest, TheDialogShowsExactlyWhenATimeOutPasses) {
    const SignInCase c = GetParam();
    FlowWorld f;
    // Switched off before the scene loads, so the sign-in step has to wait for the backend from
    // its start.
    f.backend->isAvailable = false;
    f.world->scenes().LoadScene(Constant::SCENE_LOADING);
    float armedAt = -1, askedAt = -1;
    bool answered = false;
    for (int frame = 0; frame < 1500 && !f.links().openDialog; ++frame) {
        LoadingScene* scene = f.world->FindObjectOfType<LoadingScene>();
        // Only the first frame with a running time-out is kept; the negative start value marks it
        // as not seen yet.
        if (scene && armedAt < 0 && scene->timeOut > 0) armedAt = f.Time();
        // The time the coming Step will reach. Changes are made ahead of that Step so they take
        // effect in the frame that arrives at the chosen moment: armed at 3.0 with 1.9 to wait,
        // the backend turns available before the step reaching 4.9. The small tolerance absorbs
        // rounding in the summed frame times.
        const float next = f.Time() + FlowWorld::kFrame;
        if (armedAt >= 0 && next >= armedAt + c.availableAfter - 1e-4f) f.backend->isAvailable = true;
        const int auth = f.LastCall("auth");
        if (auth >= 0 && askedAt < 0) askedAt = f.Time();
        // askedAt is set just above, so it is valid here; `answered` keeps the same request from
        // being answered on each later frame.
        if (auth >= 0 && !answered && next >= askedAt + c.signInAfter - 1e-4f) {
            f.backend->Answer(auth, SignedIn());
            answered = true;
        }
        f.Step();
        if (f.world->scenes().activeScene().name() == Constant::SCENE_MENU) break;
    }
    // Without this, a run in which the sign-in step never armed its time-out could not be told
    // from a real result.
    ASSERT_GE(armedAt, 0);
    EXPECT_EQ(f.links().openDialog.has_value(), c.dialog);
    if (c.dialog) {
        // Both time-outs explain themselves (the second one no longer shows a blank dialog).
        EXPECT_EQ(f.links().openDialog->title, LoadingScene::kErrorTitle);
        EXPECT_EQ(f.links().openDialog->text, LoadingScene::kErrorText);
        EXPECT_EQ(f.links().openDialog->button, LoadingScene::kTryAgain);
        EXPECT_NE(f.world->scenes().activeScene().name(), Constant::SCENE_MENU);
    } else {
        EXPECT_EQ(f.world->scenes().activeScene().name(), Constant::SCENE_MENU);
    }
}

// The cases sit at the edges of a 2 s wait for the backend and a 10 s wait for the reply. 1.9 and
// 9.9 stay just inside both; 2.0 and 10.0 land exactly on a limit, where the time-out wins. In the
// second case the quick 1.0 s answer does not help, because the first wait has already failed.
INSTANTIATE_TEST_SUITE_P(Edges, SignInTimeOutTest,
                         ::testing::Values(SignInCase{1.9f, 9.9f, false}, SignInCase{2.0f, 1.0f, true},
                                           SignInCase{0.5f, 10.0f, true}));

TEST(LoadingSceneTest, TryAgainSignsInAndALateReplyOfTheAbandonedAttemptIsIgnored) {
    FlowWorld f;
    f.world->scenes().LoadScene(Constant::SCENE_LOADING);
    ASSERT_TRUE(f.StepUntil([&] { return f.links().openDialog.has_value(); }, 1500));  // never answered
    // Remembered now, because LastCall will give the retry's index once that request is out.
    const int abandoned = f.LastCall("auth");
    ASSERT_GE(abandoned, 0);
    ASSERT_TRUE(f.links().PressDialog(0));  // Try Again
    // Waits for the second request itself; answering earlier would reach only the abandoned one.
    ASSERT_TRUE(f.StepUntil([&] { return f.CountCalls("auth") == 2; }, 400));
    // The old attempt's reply comes first and is dropped; the new one signs in.
    f.backend->Answer(abandoned, SignedIn("old-user"));
    f.Step(2);
    auto* session = static_cast<GameServerMgr*>(f.world->SingletonSlot(typeid(GameServerMgr)).get());
    ASSERT_NE(session, nullptr);
    // Still no user after two frames, so the old reply was dropped and not merely overwritten by
    // the new one later.
    EXPECT_TRUE(session->localUserId.empty());
    f.backend->Answer(f.LastCall("auth"), SignedIn("new-user"));
    ASSERT_TRUE(
        f.StepUntil([&] { return f.world->scenes().activeScene().name() == Constant::SCENE_MENU; }, 600));
    EXPECT_EQ(session->localUserId, "new-user");
    EXPECT_FALSE(f.links().openDialog.has_value());
}

TEST(LoadingSceneTest, BeforeTheTutorialIsDoneNothingSignsInAndTheTutorialLobbyLoads) {
    FlowWorld::Setup setup;
    // Set before the world is built, since the setup is moved into its constructor.
    setup.passTutorial = false;
    FlowWorld f(std::move(setup));
    std::vector<std::string> loaded;
    // Listens before the first load so that no scene is missed; the wait below looks at the latest
    // one loaded.
    f.world->scenes().sceneLoaded.Add([&](Scene& scene, LoadSceneMode) { loaded.push_back(scene.name()); });
    f.world->scenes().LoadScene(Constant::SCENE_LOADING);
    ASSERT_TRUE(
        f.StepUntil([&] { return !loaded.empty() && loaded.back() == Constant::SCENE_MENU_TUTORIAL; }, 600));
    EXPECT_EQ(f.CountCalls("auth"), 0);
    // Reading the slot does not create the singleton, so null shows that the sign-in session was
    // never made.
    EXPECT_EQ(f.world->SingletonSlot(typeid(GameServerMgr)).get(), nullptr);
}

}  // namespace
}  // namespace kestrel::test
