// A new player's first run in a whole game process on embedded servers (a real backend and
// relay in this process), played by the tutorial's pilot through the same buttons a finger
// presses, quit and started again at every step.
#include "TutorialTestProcess.h"
#include "flow/FlowLinks.h"
#include "flow/HeadlessPlay.h"
#include "flow/UIGameOver.h"
#include "foundation/Constant.h"
#include "foundation/TutorialContant.h"
#include "gameserver/UIDataMgr.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "tutorial/LobbyHints.h"
#include "tutorial/TutorialEnd.h"
#include "tutorial/TutorialPilot.h"
#include "tutorial/TutorialUtils.h"
#include "tutorial/UITutorial.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

using Folder = TutorialFolder;

std::unique_ptr<GameProcess> Open(const std::filesystem::path& data, const std::string& backend = "") {
    return OpenTutorialProcess(data, backend);
}

// The pilot, watched: which scenes loaded (and whether the training was offline), what the
// player saw first, and optionally a stop as soon as the step moves on (to quit the game there).
class Watched : public IFirstRun {
public:
    enum class StopAt { Never, NextStep, NameStored };
    Watched(World& world, StopAt stop) : pilot_(Options()), stop_(stop) {
        handler_ = world.scenes().sceneLoaded.Add([this, &world](Scene& scene, LoadSceneMode) {
            scenes.push_back(scene.name());
            if (scene.name() == Constant::SCENE_GAME_TUTORIAL)
                trainingOffline = RealtimeSystem::Of(world).client().offlineMode();
        });
    }
    static TutorialPilot::Options Options() {
        TutorialPilot::Options options;
        options.hero = HeroType::Jenny;
        options.name = "Kite_01";
        return options;
    }

    bool AfterFrame(World& world) override {
        const int step = TutorialUtils::GetTutorialStep(world);
        if (startStep < -1) startStep = step;
        if (TutorialEnd* end = TutorialEnd::Of(world); end && end->IsShown()) sawNameScreen = true;
        if (UITutorial* lobby = UITutorial::Of(world); lobby && lobby->BattleHintShown() && !sawNameScreen)
            sawBattleHintFirst = true;
        if (LobbyHints* hints = LobbyHints::Of(world); hints && hints->TargetFound() && firstHint < 0)
            firstHint = hints->Step();
        if (stop_ == StopAt::NextStep && step != startStep) stopped_ = true;
        if (stop_ == StopAt::NameStored && TutorialUtils::HasTutorialName(world)) stopped_ = true;
        if (stopped_) return false;
        return pilot_.AfterFrame(world);
    }
    std::string Problem() const override { return stopped_ ? "quit here" : pilot_.Problem(); }
    nlohmann::json Report() const override { return pilot_.Report(); }
    const std::vector<int>& steps() const { return pilot_.steps(); }

    std::vector<std::string> scenes;
    bool trainingOffline = false;
    bool sawNameScreen = false;
    bool sawBattleHintFirst = false;
    int firstHint = -1;
    int startStep = -2;

private:
    TutorialPilot pilot_;
    StopAt stop_;
    EventId handler_ = 0;
    bool stopped_ = false;
};

HeadlessPlay::Options PlayOptions(std::shared_ptr<IFirstRun> firstRun) {
    HeadlessPlay::Options options;
    options.battles = 1;
    options.speed = 0;
    options.hero = HeroType::Jenny;
    options.firstRun = std::move(firstRun);
    return options;
}

bool Loaded(const Watched& watched, const char* scene) {
    return std::find(watched.scenes.begin(), watched.scenes.end(), scene) != watched.scenes.end();
}

TEST(FirstRun, ANewPlayerGetsTheAccountOfTheTutorialAndAReturningPlayerSkipsIt) {
    Folder data;
    std::string userId;
    {
        auto process = Open(data.path);
        ASSERT_TRUE(process);
        auto watched = std::make_shared<Watched>(process->world(), Watched::StopAt::Never);
        HeadlessPlay::Outcome outcome = HeadlessPlay::Run(process->world(), PlayOptions(watched));
        ASSERT_EQ(outcome.status, HeadlessPlay::kOk) << outcome.problem << "\n" << outcome.document.dump();
        const std::vector<int> expected = {0, 1, 2, 5, 6, 7, 8, 9, 10, 11};
        EXPECT_EQ(watched->steps(), expected);
        ASSERT_EQ(outcome.document["tutorial"]["steps"].size(), expected.size());
        EXPECT_EQ(outcome.document["tutorial"]["steps"][3]["name"], "open box");
        EXPECT_TRUE(watched->trainingOffline);
        // What the backend answers at the sign-in after the battles: the name and hero chosen.
        auto* mirror = static_cast<UIDataMgr*>(process->world().SingletonSlot(typeid(UIDataMgr)).get());
        ASSERT_TRUE(mirror && mirror->userData);
        EXPECT_EQ(mirror->userData->displayName, "Kite_01");
        EXPECT_EQ(mirror->userData->heroSelectedId, static_cast<std::uint8_t>(HeroType::Jenny));
        EXPECT_EQ(outcome.document["account"]["displayName"], "Kite_01");
        userId = outcome.document["account"]["userId"].get<std::string>();
        EXPECT_FALSE(userId.empty());
        ASSERT_EQ(outcome.document["battles"].size(), 1u);
    }
    {
        auto process = Open(data.path);
        ASSERT_TRUE(process);
        auto watched = std::make_shared<Watched>(process->world(), Watched::StopAt::Never);
        HeadlessPlay::Outcome outcome = HeadlessPlay::Run(process->world(), PlayOptions(watched));
        ASSERT_EQ(outcome.status, HeadlessPlay::kOk) << outcome.problem;
        EXPECT_TRUE(outcome.document["tutorial"]["steps"].empty());
        EXPECT_EQ(outcome.document["account"]["userId"], userId);  // the same, single account
        EXPECT_FALSE(Loaded(*watched, Constant::SCENE_MENU_TUTORIAL));
        EXPECT_FALSE(Loaded(*watched, Constant::SCENE_GAME_TUTORIAL));
        ASSERT_FALSE(watched->scenes.empty());
        EXPECT_EQ(watched->scenes[0], Constant::SCENE_LOADING);
        EXPECT_EQ(watched->scenes[1], Constant::SCENE_MENU);
    }
}

// The game quits right after each step is stored (and once more when the name is stored), and
// starts again on the same folder: each start resumes where the player was.
TEST(FirstRun, QuittingAtEveryStepResumesThere) {
    Folder data;
    std::vector<int> resumedAt;
    for (int round = 0; round < 16; ++round) {
        auto process = Open(data.path);
        ASSERT_TRUE(process);
        World& world = process->world();
        const int step = TutorialUtils::GetTutorialStep(world);
        const bool named = TutorialUtils::HasTutorialName(world);
        const bool last = TutorialContant::IsFinished(step);
        const auto stop = step == TutorialContant::STEP_TRAINING_DONE && !named ? Watched::StopAt::NameStored
                                                                                : Watched::StopAt::NextStep;
        auto watched = std::make_shared<Watched>(world, last ? Watched::StopAt::Never : stop);
        HeadlessPlay::Outcome outcome = HeadlessPlay::Run(world, PlayOptions(watched));
        resumedAt.push_back(step);
        SCOPED_TRACE("started at step " + std::to_string(step) + (named ? " with a name" : ""));
        if (step == 0) {
            EXPECT_TRUE(Loaded(*watched, Constant::SCENE_MENU_TUTORIAL));
        } else if (step == TutorialContant::STEP_HERO_TRAINING) {
            // The interrupted training starts again, offline, with no room searched online.
            ASSERT_TRUE(Loaded(*watched, Constant::SCENE_GAME_TUTORIAL));
            EXPECT_TRUE(watched->trainingOffline);
        } else if (step == TutorialContant::STEP_TRAINING_DONE && !named) {
            EXPECT_TRUE(watched->sawNameScreen);
        } else if (step == TutorialContant::STEP_TRAINING_DONE) {
            EXPECT_TRUE(watched->sawBattleHintFirst);
            EXPECT_FALSE(watched->sawNameScreen);
            EXPECT_EQ(TutorialUtils::GetTutorialName(world), "Kite_01");
        } else if (step == TutorialContant::STEP_UPGRADE_HERO_BACK) {
            // Started on the home screen: "back to the lobby" is done at once.
            EXPECT_FALSE(Loaded(*watched, Constant::SCENE_MENU_TUTORIAL));
            EXPECT_EQ(TutorialUtils::GetTutorialStep(world), TutorialContant::STEP_BATTLE_2);
        } else if (!last) {
            EXPECT_FALSE(Loaded(*watched, Constant::SCENE_MENU_TUTORIAL));
            EXPECT_EQ(watched->firstHint, step);
        }
        if (last) {
            EXPECT_EQ(outcome.status, HeadlessPlay::kOk) << outcome.problem;
            EXPECT_FALSE(Loaded(*watched, Constant::SCENE_MENU_TUTORIAL));
            EXPECT_LT(watched->firstHint, 0);
            break;
        }
        if (step == TutorialContant::STEP_BATTLE_2) {
            // The last hint is the battle button: the session's own battle ends the tutorial.
            EXPECT_EQ(outcome.status, HeadlessPlay::kOk) << outcome.problem;
            EXPECT_EQ(TutorialUtils::GetTutorialStep(world), TutorialContant::STEP_END);
            continue;
        }
        ASSERT_EQ(outcome.problem, "quit here") << outcome.document.dump();
    }
    const std::vector<int> expected = {0, 1, 2, 2, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(resumedAt, expected);
}

// Watches the dialogs of a tutorial battle whose account cannot be made.
class DialogWatch : public IFirstRun {
public:
    bool AfterFrame(World& world) override {
        const auto& dialog = FlowLinks::Of(world).openDialog;
        if (dialog && !open_) {
            ++shown;
            title = dialog->title;
            text = dialog->text;
            buttons = {dialog->button, dialog->secondButton};
        }
        open_ = dialog.has_value();
        return pilot_.AfterFrame(world);
    }
    std::string Problem() const override { return pilot_.Problem(); }
    nlohmann::json Report() const override { return pilot_.Report(); }

    int shown = 0;
    std::string title, text;
    std::vector<std::string> buttons;

private:
    TutorialPilot pilot_{Watched::Options()};
    bool open_ = false;
};

// The tutorial battle's registration with no backend to answer: the player is told why and may
// retry; nothing of the first run is lost (the step, the hero, the name stay), no result is
// reported as a success.
TEST(FirstRun, AFailedRegistrationSaysWhyAndKeepsHeroAndName) {
    Folder data;
    auto process = Open(data.path, "http://127.0.0.1:9");
    ASSERT_TRUE(process);
    World& world = process->world();
    TutorialUtils::SaveStep(world, TutorialContant::STEP_TRAINING_DONE);
    TutorialUtils::SaveHeroTutorial(world, HeroType::Jenny);
    TutorialUtils::SetTutorialName(world, "Kite_01");
    // No server answers here, so the frames run as fast as they go: the screen's own time-out
    // is what reports the failure.
    DialogWatch watch;
    world.scenes().LoadScene(Constant::SCENE_LOADING);
    for (int frame = 0; frame < 200000 && watch.shown < 3; ++frame) {
        world.Step(0.02f);
        watch.AfterFrame(world);
        if (FlowLinks::Of(world).openDialog && watch.shown < 3) FlowLinks::Of(world).PressDialog(0);  // Retry
    }
    EXPECT_TRUE(watch.Problem().empty()) << watch.Problem();
    EXPECT_EQ(watch.title, UIGameOver::kRegisterTitle);
    EXPECT_EQ(watch.text, UIGameOver::kRegisterNoAnswer);
    EXPECT_EQ(watch.buttons, (std::vector<std::string>{"Retry", "Back"}));
    EXPECT_EQ(watch.shown, 3);  // "Retry" tried again and failed again
    UIGameOver* result = UIGameOver::Of(world);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->isRegisterSuccess);
    EXPECT_EQ(result->RegisterProblem(), UIGameOver::kRegisterNoAnswer);
    EXPECT_TRUE(result->GetData().isEmpty);
    EXPECT_EQ(TutorialUtils::GetTutorialStep(world), TutorialContant::STEP_TRAINING_DONE);
    EXPECT_EQ(TutorialUtils::GetHeroTutorial(world), HeroType::Jenny);
    EXPECT_EQ(TutorialUtils::GetTutorialName(world), "Kite_01");
}

}  // namespace
}  // namespace kestrel::test
