// The hero training played by the tutorial's pilot, frame by frame on the engine's clock, at
// the step sizes a player's game runs at: every stage is finished by the player's own doing,
// none by its time-out.
#include "TutorialTestProcess.h"
#include "foundation/Constant.h"
#include "foundation/EnumNames.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "tutorial/GameSceneTutorial.h"
#include "tutorial/TrainingPilot.h"
#include "tutorial/TutorialContent.h"
#include "tutorial/TutorialEnd.h"
#include "tutorial/TutorialPilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestrel::test {
namespace {

using Stage = TrainingScript::Stage;

struct Case {
    HeroType hero;
    float frameSeconds;
    bool hasSkill = true;  // the hero has a battle skill
};

class TrainingPilotTest : public ::testing::TestWithParam<Case> {};

TEST_P(TrainingPilotTest, EveryStageIsFinishedWithoutItsTimeOut) {
    const Case c = GetParam();
    TutorialFolder data;
    auto process = OpenTutorialProcess(data.path);
    ASSERT_TRUE(process);
    World& world = process->world();
    // The case's hero is offered even if the content's hero choice leaves it out.
    TutorialContent offered = TutorialContent::Of(world);
    if (std::find(offered.heroChoice.begin(), offered.heroChoice.end(), c.hero) == offered.heroChoice.end()) {
        offered.heroChoice.push_back(c.hero);
        TutorialContent::Set(world, offered);
    }
    TutorialPilot::Options options;
    options.hero = c.hero;
    options.name = "Kite_01";
    TutorialPilot pilot(options);

    std::vector<Stage> stages;
    int timeOuts = -1, shots = 0, skills = 0;
    std::string problem;
    bool closedInPack1 = false, openedForPack2 = false, closedAtEnd = false;
    bool guideSeen = false, guideInFight = false;
    float trainingStart = -1, trainingSeconds = 0;
    world.scenes().LoadScene(Constant::SCENE_LOADING);
    // Far more game time than the training needs when every stage goes by time-out.
    const int frames = static_cast<int>(1200.0f / c.frameSeconds);
    for (int frame = 0; frame < frames; ++frame) {
        world.Step(c.frameSeconds);
        pilot.AfterFrame(world);
        ASSERT_TRUE(pilot.Problem().empty()) << pilot.Problem();
        if (GameSceneTutorial* training = GameSceneTutorial::Of(world)) {
            if (trainingStart < 0) trainingStart = world.time().time;
            const Stage stage = training->script().stage();
            stages = training->script().history();
            if (stage == Stage::Pack1Fight && training->GateClosed()) closedInPack1 = true;
            if (stage == Stage::Pack2 && !training->GateClosed()) openedForPack2 = true;
            closedAtEnd = training->GateClosed();
            if (stage == Stage::FindBomb || stage == Stage::FindLonggun || stage == Stage::FindShortGun)
                guideSeen = guideSeen || training->GuideDashesShown() > 0;
            if (stage == Stage::Pack1Fight) guideInFight = guideInFight || training->GuideDashesShown() > 0;
            timeOuts = training->script().timeOuts();
            if (auto* flown = training->gameObject().GetComponent<TrainingPilot>()) {
                shots = flown->shots();
                skills = flown->skills();
                problem = flown->problem();
            }
            if (stage == Stage::Done) trainingSeconds = world.time().time - trainingStart;
        }
        if (TutorialEnd* end = TutorialEnd::Of(world); end && end->IsShown()) break;
    }
    const std::vector<Stage> expected = {
        Stage::Opening,      Stage::FindBomb,    Stage::UseBomb,  Stage::FindLonggun, Stage::UseLonggun,
        Stage::FindShortGun, Stage::UseShortGun, Stage::UseSkill, Stage::Pack1,       Stage::Pack1Fight,
        Stage::Pack2,        Stage::Pack2Fight,  Stage::Victory,  Stage::Done};
    auto names = [](const std::vector<Stage>& list) {
        std::vector<std::string> out;
        for (Stage s : list) out.push_back(TrainingScript::StageName(s));
        return out;
    };
    std::vector<Stage> wanted = expected;
    if (!c.hasSkill) wanted.erase(std::find(wanted.begin(), wanted.end(), Stage::UseSkill));
    ASSERT_EQ(names(stages), names(wanted));
    EXPECT_EQ(problem, "");
    EXPECT_EQ(timeOuts, 0);
    // The gate bars the second area until the first is cleared, and closes behind the player.
    EXPECT_TRUE(closedInPack1);
    EXPECT_TRUE(openedForPack2);
    EXPECT_TRUE(closedAtEnd);
    // The guide line leads to each item to take, and is gone once none is shown.
    EXPECT_TRUE(guideSeen);
    EXPECT_FALSE(guideInFight);
    EXPECT_GE(shots, 3);                // one weapon at least per exercise
    EXPECT_EQ(skills > 0, c.hasSkill);  // the skill when its button lit
    // Each stage well inside its time-out: the whole training in a few minutes of game time.
    EXPECT_GT(trainingSeconds, 0);
    EXPECT_LT(trainingSeconds, TrainingScript::kStageTimeOut * 6);
}

INSTANTIATE_TEST_SUITE_P(StepSizes, TrainingPilotTest,
                         ::testing::Values(Case{HeroType::Jenny, 0.02f},         // the headless player's step
                                           Case{HeroType::Jenny, 1.0f / 60.0f},  // the window at 60 frames
                                           Case{HeroType::Tom, 1.0f / 30.0f},    // a slow machine's window
                                           Case{HeroType::Guzo, 0.02f},          // a skill that is not aimed
                                           Case{HeroType::Chihiron, 0.02f}),     // a skill on the hero itself
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return ToString(info.param.hero) + "_" +
                                    std::to_string(static_cast<int>(1.0f / info.param.frameSeconds + 0.5f)) +
                                    "fps";
                         });

}  // namespace
}  // namespace kestrel::test
