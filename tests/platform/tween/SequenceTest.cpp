/*
 * Tests sequences, which place tweens, pauses and callbacks on one timeline and play it as a
 * single tween. Nested tweens stop running on their own and take their time from the sequence,
 * whose delay, ease and loops apply to the timeline as a whole. The tests build a sequence first
 * and then tick it, since a running one refuses further steps. Most expected values follow from
 * linear inner tweens.
 */
#include "platform/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::test {
namespace {

struct Box {
    float value = 0;
};

// The lambdas hold the box by reference, so it must stay alive for as long as the tween is ticked.
// Linear easing keeps the expected values simple fractions of the duration.
Tween Linear(TweenSystem& tweens, Box& box, float to, float duration) {
    return tweens.To<float>([&box] { return box.value; }, [&box](float v) { box.value = v; }, to, duration)
        .SetEase(Ease::Linear);
}

TEST(Sequence, AppendJoinInsertIntervalAndCallbacks) {
    TweenSystem tweens;
    Box a, b, c;
    std::vector<std::string> log;
    Sequence seq = tweens.CreateSequence();
    seq.AppendCallback([&] { log.push_back("start"); })
        .Append(Linear(tweens, a, 1.0f, 1.0f).OnComplete([&] { log.push_back("a"); }))  // 0..1
        .Join(Linear(tweens, b, 1.0f, 0.5f))                                             // 0..0.5
        .AppendInterval(0.5f)                                                            // 1..1.5
        .AppendCallback([&] { log.push_back("after interval"); })                        // 1.5
        .Append(Linear(tweens, a, 0.0f, 0.5f))                                           // 1.5..2
        .Insert(0.25f, Linear(tweens, c, 2.0f, 0.5f).SetDelay(0.25f))                    // 0.5..1
        .OnComplete([&] { log.push_back("done"); });
    // The appended steps add up to 1 + 0.5 + 0.5 = 2 s. The joined and inserted tweens both end by
    // 1 s, so they don't lengthen it.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.0f);
    EXPECT_EQ(tweens.ActiveCount(), 1u);  // the nested tweens no longer run on their own

    struct Expect {
        float a, b, c;
    };
    // Row i holds the values after (i + 1) * 0.25 s. In the third row, at 0.75 s, a is at 0.75, b
    // has finished, and c is half way through its 0.5..1 window, so at 1 of 2.
    std::vector<Expect> expected = {{0.25f, 0.5f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.75f, 1.0f, 1.0f}, {1.0f, 1.0f, 2.0f},
                                    {1.0f, 1.0f, 2.0f},  {1.0f, 1.0f, 2.0f}, {0.5f, 1.0f, 2.0f},  {0.0f, 1.0f, 2.0f}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        tweens.Tick(0.25f);
        EXPECT_NEAR(a.value, expected[i].a, 1e-5f) << "frame " << i;
        EXPECT_NEAR(b.value, expected[i].b, 1e-5f) << "frame " << i;
        EXPECT_NEAR(c.value, expected[i].c, 1e-5f) << "frame " << i;
    }
    // "a" appears once because only the first of the two tweens on a has a callback.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "a", "after interval", "done"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST(Sequence, LaterStepsStartFromWhereEarlierStepsLeftTheValue) {
    // A hop: up 0.75 then down again, both on the same value; looped with a restart.
    TweenSystem tweens;
    Box y;
    Sequence hop = tweens.CreateSequence();
    // The second tween is built while y is still 0. If it took its start value then, it would go
    // from 0 to 0 and the hop would never come down smoothly.
    hop.Append(Linear(tweens, y, 0.75f, 0.2f)).Append(Linear(tweens, y, 0.0f, 0.2f)).SetLoops(2);
    std::vector<float> values;
    for (int i = 0; i < 8; ++i) {
        tweens.Tick(0.1f);
        values.push_back(y.value);
    }
    // One hop lasts 0.4 s, so the eight frames cover both loops. The loop boundary reads 0 either
    // way, as the hop ends where it starts.
    std::vector<float> expected = {0.375f, 0.75f, 0.375f, 0.0f, 0.375f, 0.75f, 0.375f, 0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(y.value, 0.0f);
}

TEST(Sequence, YoyoRunsTheTimelineBackwards) {
    TweenSystem tweens;
    Box a, b;
    int callbacks = 0;
    Sequence seq = tweens.CreateSequence();
    seq.Append(Linear(tweens, a, 1.0f, 1.0f))
        .Append(Linear(tweens, b, 1.0f, 1.0f))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(2, LoopType::Yoyo);
    for (int i = 0; i < 6; ++i) tweens.Tick(0.5f);  // 3 s: one pass forward, half way back
    // The backward pass has gone from 2 s to 1 s on the timeline: b is fully undone, while a,
    // which fills the first second, is still at its end.
    EXPECT_NEAR(a.value, 1.0f, 1e-5f);
    EXPECT_NEAR(b.value, 0.0f, 1e-5f);
    tweens.Tick(0.5f);
    EXPECT_NEAR(a.value, 0.5f, 1e-5f);
    tweens.Tick(0.5f);
    EXPECT_EQ(a.value, 0.0f);
    EXPECT_EQ(b.value, 0.0f);
    EXPECT_EQ(callbacks, 1);  // callbacks fire going forwards only
    EXPECT_FALSE(seq.IsActive());
}

TEST(Sequence, DelayEaseAndKillWithCompletion) {
    TweenSystem tweens;
    Box a;
    bool done = false;
    Sequence seq = tweens.CreateSequence();
    seq.Append(Linear(tweens, a, 4.0f, 1.0f)).SetDelay(0.5f).SetEase(Ease::InQuad).OnComplete([&] { done = true; });
    tweens.Tick(0.5f);
    EXPECT_EQ(a.value, 0.0f);
    tweens.Tick(0.5f);  // half way through the pass, eased: 0.25 of the timeline
    // A quarter of the way to 4, because the inner tween is linear and only the timeline is eased.
    EXPECT_NEAR(a.value, 1.0f, 1e-5f);
    // Killing with completion jumps to the end of the timeline and runs OnComplete before it
    // returns.
    seq.Kill(true);
    EXPECT_EQ(a.value, 4.0f);
    EXPECT_TRUE(done);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST(Sequence, RefusesChangesOnceRunningAndTweensInTwoSequences) {
    TweenSystem tweens;
    Box a, b;
    Tween t = Linear(tweens, a, 1.0f, 1.0f);
    Sequence first = tweens.CreateSequence();
    Sequence second = tweens.CreateSequence();
    first.Append(t);
    second.Append(t);  // refused: already nested
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(second.Duration(), 0.0f);
    tweens.Tick(0.1f);
    first.Append(Linear(tweens, b, 1.0f, 1.0f));  // refused: running; the tween runs alone
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
    // Makes 1.3 s in all for the sequence. The refused tween on b was made after the first tick,
    // so it gets 1.2 s, still enough for its 1 s.
    for (int i = 0; i < 12; ++i) tweens.Tick(0.1f);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 1.0f);
}

}  // namespace
}  // namespace kestrel::test
