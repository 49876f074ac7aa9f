/*
 * Tests single tweens on a TweenSystem ticked by hand: timing, delays, loops, kills, callbacks and
 * handle lifetime. A tween writes to a Box through a setter, or passes its values to a callback,
 * and the tests compare what was written with the time ticked so far. Ends are mostly compared
 * exactly and points in between with a tolerance, since summed frame times round. Handles stay
 * usable after their tween, or even the whole system, is gone.
 */
#include "platform/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::test {
namespace {

// Ticks `frames` frames of `dt` seconds.
void Frames(TweenSystem& tweens, int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) tweens.Tick(dt);
}

struct Box {
    float value = 0;
};

// The box's address is set as target so that KillTarget and IsTweening can find the tween. The box
// is held by reference and must outlive the ticking. Linear is only a starting choice, as a later
// SetEase replaces it.
Tween ValueOf(TweenSystem& tweens, Box& box, float to, float duration) {
    return tweens.To<float>([&box] { return box.value; }, [&box](float v) { box.value = v; }, to, duration)
        .SetTarget(&box)
        .SetEase(Ease::Linear);
}

TEST(Tween, ReachesTheExactEndAndCompletesOnce) {
    TweenSystem tweens;
    Box box{0.1f};
    int completions = 0;
    ValueOf(tweens, box, 0.7f, 0.3f).SetEase(Ease::OutBack).OnComplete([&] { ++completions; });
    // 0.1 s frames do not sum to exactly 0.3 in float; the end must still be exact.
    Frames(tweens, 2);
    EXPECT_GT(box.value, 0.1f);
    EXPECT_NE(box.value, 0.7f);
    Frames(tweens, 5);
    EXPECT_EQ(box.value, 0.7f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST(Tween, LinearProgressAndFixedStartValue) {
    TweenSystem tweens;
    std::vector<float> seen;
    // Both ends are given, so nothing is read from an object. The first frame of 0.25 s already
    // moves: 10 + 0.25 * 10 = 12.5.
    tweens.Value(10.0f, 20.0f, 1.0f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Frames(tweens, 4, 0.25f);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FLOAT_EQ(seen[0], 12.5f);
    EXPECT_FLOAT_EQ(seen[1], 15.0f);
    EXPECT_EQ(seen[3], 20.0f);
}

TEST(Tween, DelayWaitsAndTheStartValueIsReadWhenItStarts) {
    TweenSystem tweens;
    Box box{0};
    ValueOf(tweens, box, 10.0f, 1.0f).SetDelay(0.5f);
    Frames(tweens, 4);  // 0.4 s: still waiting
    EXPECT_EQ(box.value, 0.0f);
    box.value = 5.0f;  // changed during the delay: the tween starts from here
    Frames(tweens, 1);    // 0.5 s: starts
    Frames(tweens, 5);    // 1.0 s: half way
    // Half way from 5 to 10. Had the start been read when the tween was made, this would be 5
    // instead.
    EXPECT_NEAR(box.value, 7.5f, 1e-4f);
    // One frame more than the remaining half second needs, to absorb rounding.
    Frames(tweens, 6);
    EXPECT_EQ(box.value, 10.0f);
}

TEST(Tween, Loops) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> expected;  // value after each 0.25 s frame, 1 s per loop, 0 -> 4
    };
    // A restart shows 0 rather than 4 at an inner boundary, but the last pass stays at 4. With
    // yoyo, an even number of passes ends at the start value and an odd number at the end value.
    for (const Case& c : {
             Case{"restart (a frame on the loop boundary shows the restart)", 2, LoopType::Restart, {1, 2, 3, 0, 1, 2, 3, 4, 4}},
             Case{"yoyo twice ends at the start", 2, LoopType::Yoyo, {1, 2, 3, 4, 3, 2, 1, 0, 0}},
             Case{"yoyo three times ends at the end", 3, LoopType::Yoyo, {1, 2, 3, 4, 3, 2, 1, 0, 1}},
         }) {
        TweenSystem tweens;
        Box box{0};
        int completions = 0;
        ValueOf(tweens, box, 4.0f, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
        std::vector<float> values;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            tweens.Tick(0.25f);
            values.push_back(box.value);
        }
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.expected[i], 1e-5f) << c.name << " frame " << i;
        // Nine frames make 2.25 s, enough for two loops but not three.
        EXPECT_EQ(completions, c.loops == 3 ? 0 : 1) << c.name;  // three loops need 3 s
        // Ten frames of 0.1 s bring the total to 3.25 s, past the end of the three-loop case, and
        // also show that the others don't complete twice.
        Frames(tweens, 10);
        EXPECT_EQ(completions, 1) << c.name;
    }
}

TEST(Tween, EndlessLoopsRunUntilKilled) {
    TweenSystem tweens;
    Box box{0};
    bool completed = false;
    Tween t = ValueOf(tweens, box, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { completed = true; });
    // 100 s, or about 200 passes of 0.5 s.
    Frames(tweens, 1000);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(completed);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST(Tween, KillWithAndWithoutCompletion) {
    TweenSystem tweens;
    Box a{0}, b{0};
    int aDone = 0, bDone = 0;
    Tween ta = ValueOf(tweens, a, 8.0f, 1.0f).SetDelay(1.0f).OnComplete([&] { ++aDone; });
    Tween tb = ValueOf(tweens, b, 8.0f, 1.0f).OnComplete([&] { ++bDone; });
    Frames(tweens, 2);
    ta.Kill(true);  // still in its delay: jumps to the end and reports completion
    tb.Kill();
    ta.Kill(true);  // already dead: nothing
    Frames(tweens, 20);
    EXPECT_EQ(a.value, 8.0f);
    EXPECT_EQ(aDone, 1);
    // Two frames of 0.1 s out of 1 s give 0.2 * 8 = 1.6, and the 20 frames after the kill must not
    // change it.
    EXPECT_NEAR(b.value, 1.6f, 1e-5f);
    EXPECT_EQ(bDone, 0);
    // A dead handle ignores everything.
    ta.SetEase(Ease::InBack).SetDelay(3).OnComplete([&] { ++aDone; });
    EXPECT_EQ(ta.TotalDuration(), 0.0f);
}

TEST(Tween, KillTargetStopsOnlyThatTargetsTweens) {
    TweenSystem tweens;
    Box a{0}, b{0};
    ValueOf(tweens, a, 1.0f, 1.0f);
    ValueOf(tweens, a, 1.0f, 1.0f).SetDelay(0.5f);
    Sequence seq = tweens.CreateSequence();
    // In the sequence b runs first and a second, so a's nested tween hasn't started when it is
    // killed.
    seq.Append(ValueOf(tweens, b, 1.0f, 1.0f)).Append(ValueOf(tweens, a, 2.0f, 1.0f));
    ValueOf(tweens, b, 1.0f, 1.0f);
    EXPECT_TRUE(tweens.IsTweening(&a));
    // Two tweens running alone plus the nested one. The tweens on b aren't touched and still reach
    // 1.
    EXPECT_EQ(tweens.KillTarget(&a), 3);  // the nested one too
    EXPECT_FALSE(tweens.IsTweening(&a));
    EXPECT_EQ(tweens.KillTarget(&a), 0);
    Frames(tweens, 30);
    EXPECT_EQ(a.value, 0.0f);
    EXPECT_EQ(b.value, 1.0f);
}

TEST(Tween, CallbacksMayCreateAndKillTweens) {
    TweenSystem tweens;
    Box box{0};
    Tween endless = ValueOf(tweens, box, 100.0f, 10.0f).SetLoops(-1);
    Tween second;
    // Killing another tween and adding a new one from a callback changes the system's set of
    // tweens in the middle of a Tick, which must cope with both.
    ValueOf(tweens, box, 1.0f, 0.2f).OnComplete([&] {
        endless.Kill();
        second = ValueOf(tweens, box, 3.0f, 0.2f);
    });
    Frames(tweens, 2);  // the first finishes; the new one is first ticked next frame
    EXPECT_FALSE(endless.IsActive());
    EXPECT_TRUE(second.IsActive());
    // The endless tween alone would have box at 100 * 0.2 / 10 = 2 by now, so reading 1 shows that
    // the short tween wrote last.
    EXPECT_EQ(box.value, 1.0f);
    Frames(tweens, 2);
    EXPECT_EQ(box.value, 3.0f);
}

TEST(Tween, UnscaledTweensUseTheUnscaledDelta) {
    TweenSystem tweens;
    Box scaled{0}, unscaled{0};
    ValueOf(tweens, scaled, 1.0f, 1.0f);
    ValueOf(tweens, unscaled, 1.0f, 1.0f).SetUnscaled();
    // The first argument is the scaled delta and the second the unscaled one.
    for (int i = 0; i < 5; ++i) tweens.Tick(0.0f, 0.1f);  // paused game
    EXPECT_EQ(scaled.value, 0.0f);
    EXPECT_NEAR(unscaled.value, 0.5f, 1e-5f);
}

TEST(Tween, ZeroDurationFinishesOnTheFirstFrame) {
    TweenSystem tweens;
    Box box{0};
    int done = 0;
    ValueOf(tweens, box, 2.0f, 0.0f).OnComplete([&] { ++done; });
    // The extra frames check that completion isn't reported again.
    Frames(tweens, 3);
    EXPECT_EQ(box.value, 2.0f);
    EXPECT_EQ(done, 1);
}

TEST(Tween, HandlesOutliveTheirSystem) {
    // Declared outside the block so that the handle is still there after the system is destroyed.
    Tween t;
    {
        TweenSystem tweens;
        t = tweens.Value(0, 1, 1, nullptr);
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    // Nothing is expected here beyond getting through: calls on such a handle must have no effect.
    t.SetDelay(1).Kill(true);
}

}  // namespace
}  // namespace kestrel::test
