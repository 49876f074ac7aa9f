/*
 * Steps a World in fixed 0.05 s frames and checks how an Animator moves through the states of the
 * sample controller. A test sets parameters or calls Play, advances some frames, then reads the
 * current state, the next state, the normalized time or the triggers still set. The frame counts
 * are worked out from the state lengths and transition durations in SampleController.h, so a
 * changed number there, or in kFrame, shifts what the checks see. Animators in a test share one
 * const controller but keep their own parameters and layer states.
 */
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"

#include "SampleController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::test {
namespace {

// Layer indices follow the order of the "layers" array in the sample controller: Base is 0 and
// Skill is 1.
constexpr int kBase = 0;
constexpr int kSkill = 1;
// Half of the controller's 0.1 s transitions, so a test can look at such a transition while it is
// still running.
constexpr float kFrame = 0.05f;

class AnimatorTest : public ::testing::Test {
protected:
    // SetUp runs after all members are built, so the controller handed to AddAnimator is already
    // loaded although it is declared after world.
    void SetUp() override { animator = &AddAnimator("hero"); }

    Animator& AddAnimator(std::string name) {
        return world.CreateObject(std::move(name)).AddComponent<Animator>(controller);
    }
    // Takes n separate steps instead of one long one, because the tests count on conditions and
    // exit times being looked at frame by frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    std::string Skill() const { return animator->GetCurrentStateName(kSkill); }

    World world;
    std::shared_ptr<const AnimatorController> controller = AnimatorController::LoadText(kSampleController);
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, AttackTriggerEntersThroughATransitionAndExitTimeReturnsToEmpty) {
    animator->SetTrigger("attack_bomb");
    Frames(1);  // 0.05 s: the 0.1 s transition has begun; the source is still current
    EXPECT_TRUE(animator->IsInTransition(kSkill));
    EXPECT_EQ(Skill(), "Empty");
    EXPECT_TRUE(animator->GetNextStateInfo(kSkill).IsName("BT_Attack_Bomb"));
    // The trigger is used up when the transition begins, not when it completes.
    EXPECT_FALSE(animator->IsTriggerSet("attack_bomb"));
    EXPECT_FALSE(animator->IsInTransition(kBase));

    Frames(3);  // 0.2 s: in the attack, which has run 0.15 of its 0.6 s
    EXPECT_FALSE(animator->IsInTransition(kSkill));
    EXPECT_TRUE(animator->IsName(kSkill, "BT_Attack_Bomb"));
    // The attack's clock starts when the transition into it begins, at 0.05 s, so at 0.2 s it
    // reads 0.15 / 0.6 = 0.25.
    EXPECT_NEAR(animator->GetNormalizedTime(kSkill), 0.25f, 1e-4f);
    EXPECT_FALSE(animator->GetNextStateInfo(kSkill).valid);

    Frames(8);  // 0.6 s: still playing (its end is at 0.65 s)
    EXPECT_EQ(Skill(), "BT_Attack_Bomb");
    EXPECT_FALSE(animator->IsInTransition(kSkill));
    Frames(2);  // 0.7 s: leaving at exit time 1, still current during the transition
    EXPECT_EQ(Skill(), "BT_Attack_Bomb");
    EXPECT_TRUE(animator->IsInTransition(kSkill));
    // The attack began at 0.05 s and lasts 0.6 s, so it reached exit time 1 at 0.65 s. It does not
    // loop, so its time stays at 1 or above instead of wrapping to 0.
    EXPECT_GE(animator->GetNormalizedTime(kSkill), 1.0f);
    Frames(2);  // 0.8 s: back
    // The transition out began at about 0.65 s and takes 0.1 s, so it is over before 0.8 s.
    EXPECT_EQ(Skill(), "Empty");
    EXPECT_FALSE(animator->IsInTransition(kSkill));
    // The base layer was never touched.
    EXPECT_EQ(animator->GetCurrentStateName(kBase), "Idle");
}

TEST_F(AnimatorTest, TriggersFireOneTransitionEachAndWaitUntilOneCanUseThem) {
    int attacks = 0;
    std::string previous = Skill();
    // Counts entries into the attack by comparing the state after each frame with the one before,
    // so an attack that lasts many frames adds one. previous survives between calls, so a later
    // run does not count again an attack that is already under way.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (Skill() == "BT_Attack_Bomb" && previous != "BT_Attack_Bomb") ++attacks;
            previous = Skill();
        }
    };
    animator->SetTrigger("attack_bomb");
    animator->SetTrigger("attack_bomb");  // set twice, still one trigger
    // 60 frames are 3 s and one attack with its way back takes about 0.8 s, so a second stored
    // trigger would have had time to show up as a second attack.
    run(60);
    EXPECT_EQ(attacks, 1);
    EXPECT_EQ(Skill(), "Empty");

    // Set during the attack, where no transition uses it: kept until Empty takes it.
    animator->SetTrigger("attack_bomb");
    run(4);
    animator->SetTrigger("attack_bomb");
    run(2);
    EXPECT_TRUE(animator->IsTriggerSet("attack_bomb"));
    run(60);
    // One attack from the first part plus one for each of the two triggers set since: the second
    // waited out the running attack.
    EXPECT_EQ(attacks, 3);
    EXPECT_FALSE(animator->IsTriggerSet("attack_bomb"));

    animator->SetTrigger("attack_bomb");
    animator->ResetTrigger("attack_bomb");
    run(20);
    EXPECT_EQ(attacks, 3);
}

TEST_F(AnimatorTest, AnyStateCancelIsImmediateButDoesNotInterruptATransition) {
    animator->SetTrigger("attack_bomb");
    Frames(1);
    ASSERT_TRUE(animator->IsInTransition(kSkill));
    animator->SetTrigger("cancle_skill");
    Frames(1);  // the entering transition runs on
    EXPECT_TRUE(animator->IsInTransition(kSkill));
    EXPECT_TRUE(animator->IsTriggerSet("cancle_skill"));
    Frames(2);  // it completed, and the cancel (zero duration) fired right after
    EXPECT_EQ(Skill(), "Empty");
    EXPECT_FALSE(animator->IsInTransition(kSkill));
    EXPECT_FALSE(animator->IsTriggerSet("cancle_skill"));

    // Six frames are 0.3 s, past the 0.1 s entry and well before the attack's end, so the cancel
    // below meets a settled state.
    animator->SetTrigger("attack_bomb");
    Frames(6);
    ASSERT_EQ(Skill(), "BT_Attack_Bomb");
    animator->SetTrigger("cancle_skill");
    Frames(1);
    EXPECT_EQ(Skill(), "Empty");
    EXPECT_FALSE(animator->IsInTransition(kSkill));
    // The cancel has no duration, so Empty is current within the same frame and has not been
    // advanced yet.
    EXPECT_NEAR(animator->GetNormalizedTime(kSkill), 0.0f, 1e-6f);

    // Already in Empty: the any-state transition does not restart it, so the trigger stays.
    animator->SetTrigger("cancle_skill");
    Frames(3);
    EXPECT_TRUE(animator->IsTriggerSet("cancle_skill"));
    // Empty is 1 s long, so its normalized time equals seconds: three frames give 0.15, which a
    // restart on the way would have lowered.
    EXPECT_NEAR(animator->GetNormalizedTime(kSkill), 3 * kFrame, 1e-5f);
}

TEST_F(AnimatorTest, FloatConditionsAreStrictComparisons) {
    struct Case {
        float speed;
        const char* state;
    };
    // Idle to Walk needs more than 0.1 and Walk to Idle less than 0.1, so exactly 0.1 leaves a
    // fresh animator in Idle. That row also depends on the threshold being compared as a float:
    // widened to double, 0.1f is slightly above 0.1.
    const Case cases[] = {{0.0f, "Idle"}, {0.1f, "Idle"}, {0.11f, "Walk"}, {1.0f, "Walk"}, {-3.0f, "Idle"}};
    for (const Case& c : cases) {
        // Every row gets a new animator, which starts in Idle, so no row depends on the state the
        // previous one ended in.
        Animator& a = AddAnimator("walker");
        a.SetFloat("speed_move", c.speed);
        EXPECT_FLOAT_EQ(a.GetFloat("speed_move"), c.speed);
        Frames(5);
        EXPECT_EQ(a.GetCurrentStateName(kBase), c.state) << "speed_move " << c.speed;
    }
    animator->SetFloat("speed_move", 1);
    Frames(5);
    ASSERT_EQ(animator->GetCurrentStateName(kBase), "Walk");
    // Now from the Walk side: 0.05 is below the threshold, so the way back starts on the next
    // frame and is done within five frames, 0.25 s.
    animator->SetFloat("speed_move", 0.05f);
    Frames(1);
    EXPECT_TRUE(animator->IsInTransition(kBase));
    Frames(4);
    EXPECT_EQ(animator->GetCurrentStateName(kBase), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionNeedsEveryConditionAndDoesNotRestartItsTarget) {
    animator->SetBool("grounded", false);
    animator->SetTrigger("victory");
    Frames(10);
    EXPECT_EQ(animator->GetCurrentStateName(kBase), "Idle");
    // A trigger whose transition fails on another condition is not used up, so it can still fire
    // once grounded turns true.
    EXPECT_TRUE(animator->IsTriggerSet("victory"));

    animator->SetBool("grounded", true);
    Frames(1);
    EXPECT_TRUE(animator->IsInTransition(kBase));
    // Six frames since grounded was set are 0.3 s, enough for the 0.2 s transition.
    Frames(5);
    EXPECT_EQ(animator->GetCurrentStateName(kBase), "Victory");
    float before = animator->GetNormalizedTime(kBase);
    animator->SetTrigger("victory");
    Frames(2);
    EXPECT_EQ(animator->GetCurrentStateName(kBase), "Victory");
    EXPECT_FALSE(animator->IsInTransition(kBase));
    // The time going up shows that Victory kept playing instead of starting over at 0.
    EXPECT_GT(animator->GetNormalizedTime(kBase), before);
}

TEST_F(AnimatorTest, DisabledOrInactiveAnimatorFreezesAndResumesWhereItWas) {
    // The same sequence runs once with the component disabled and once with its object inactive;
    // both must freeze the animator in the same way.
    for (bool viaObject : {false, true}) {
        Animator& a = AddAnimator("stunned");
        a.SetTrigger("attack_bomb");
        Frames(6);  // 0.3 s: mid attack
        ASSERT_EQ(a.GetCurrentStateName(kSkill), "BT_Attack_Bomb");
        float frozenAt = a.GetNormalizedTime(kSkill);

        if (viaObject) a.gameObject().SetActive(false); else a.SetEnabled(false);
        a.SetFloat("speed_move", 1);  // parameters still take values
        // 40 frames are 2 s, more than the rest of the attack and its way out, so an animator that
        // still ran would be back in Empty.
        Frames(40);
        EXPECT_EQ(a.GetCurrentStateName(kSkill), "BT_Attack_Bomb");
        // Compared exactly: while frozen, the time must not move at all.
        EXPECT_EQ(a.GetNormalizedTime(kSkill), frozenAt);
        EXPECT_EQ(a.GetCurrentStateName(kBase), "Idle");

        if (viaObject) a.gameObject().SetActive(true); else a.SetEnabled(true);
        Frames(1);
        EXPECT_EQ(a.GetCurrentStateName(kSkill), "BT_Attack_Bomb");
        EXPECT_GT(a.GetNormalizedTime(kSkill), frozenAt);
        EXPECT_TRUE(a.IsInTransition(kBase));  // the walk set while frozen now applies
        // The attack stood at 0.25 s and has run 0.05 s since; ten more frames bring it to 0.8 s,
        // past its 0.6 s length and the 0.1 s transition.
        Frames(10);
        EXPECT_EQ(a.GetCurrentStateName(kSkill), "Empty") << (viaObject ? "inactive object" : "disabled component");
    }
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndSpeedScalesTime) {
    animator->SetTrigger("attack_bomb");
    Frames(1);
    ASSERT_TRUE(animator->IsInTransition(kSkill));
    // Play drops the running transition and takes effect without a frame being stepped; the third
    // argument is the normalized start time.
    EXPECT_TRUE(animator->Play("Empty", kSkill, 0.5f));
    EXPECT_FALSE(animator->IsInTransition(kSkill));
    EXPECT_EQ(Skill(), "Empty");
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(kSkill), 0.5f);

    ASSERT_TRUE(animator->Play("BT_Attack_Bomb", kSkill));
    animator->speed = 2;
    Frames(3);  // 0.15 s at double speed of a 0.6 s state
    EXPECT_NEAR(animator->GetNormalizedTime(kSkill), 0.5f, 1e-5f);

    world.time().timeScale = 0;  // scaled time stops, and so does the animator
    Frames(5);
    EXPECT_NEAR(animator->GetNormalizedTime(kSkill), 0.5f, 1e-5f);

    LogCapture log;
    EXPECT_FALSE(animator->Play("Run", kBase));
    EXPECT_FALSE(animator->Play("Idle", 7));
    // Both failed calls log one error each and leave the layer as it was.
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Run\""), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "layer 7"), 1u);
    EXPECT_EQ(animator->GetCurrentStateName(kBase), "Idle");
    EXPECT_EQ(animator->GetCurrentStateName(7), "");
    EXPECT_FALSE(animator->IsInTransition(-1));
    // The controller has two layers, so 2 is the first index past the end. Queries with an index
    // out of range return an empty or invalid result.
    EXPECT_FALSE(animator->GetCurrentStateInfo(2).valid);
}

TEST_F(AnimatorTest, ParametersStartAtDefaultsAndMisuseIsLoggedAndIgnored) {
    EXPECT_FLOAT_EQ(animator->GetFloat("attacking_velocity"), 0.25f);
    EXPECT_TRUE(animator->GetBool("grounded"));
    EXPECT_EQ(animator->GetLayerIndex("Skill"), kSkill);
    EXPECT_EQ(animator->GetLayerIndex("Face"), -1);

    LogCapture log;
    animator->SetFloat("speed", 3);        // no such parameter
    animator->SetFloat("attack_bomb", 1);  // a trigger, not a float
    animator->SetTrigger("speed_move");    // a float, not a trigger
    // Reading an unknown parameter gives 0 and logs as well, which makes the second of the two
    // warnings counted for "speed". The quotes in the search text keep "speed_move" from matching.
    EXPECT_EQ(animator->GetFloat("speed"), 0.0f);
    EXPECT_FALSE(animator->IsTriggerSet("attack_bomb"));
    EXPECT_EQ(animator->GetFloat("speed_move"), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"speed\""), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"attack_bomb\", which is a trigger"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"speed_move\", which is a float"), 1u);
    Frames(20);
    EXPECT_EQ(Skill(), "Empty");
}

TEST_F(AnimatorTest, AnimatorsSharingAControllerRunIndependently) {
    Animator& other = AddAnimator("other");
    EXPECT_EQ(world.GetSystem<AnimatorSystem>()->animatorCount(), 2u);
    other.SetTrigger("attack_bomb");
    Frames(4);
    EXPECT_EQ(other.GetCurrentStateName(kSkill), "BT_Attack_Bomb");
    EXPECT_EQ(Skill(), "Empty");

    // other must not be used after this; the count is read only after more frames have been
    // stepped.
    Destroy(other.gameObject());
    animator->SetTrigger("attack_bomb");
    Frames(4);
    EXPECT_EQ(world.GetSystem<AnimatorSystem>()->animatorCount(), 1u);
    EXPECT_EQ(Skill(), "BT_Attack_Bomb");
}

}  // namespace
}  // namespace kestrel::test
