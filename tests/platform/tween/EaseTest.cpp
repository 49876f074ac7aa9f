/*
 * Checks the easing curves as pure functions of time: exact ends, known values in between, and how
 * far each kind may leave the 0 to 1 range. Tweens rely on the exact ends to land on their targets
 * without rounding error. Failure messages print the curve as its enum number.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Kept by hand: a curve missing from this list isn't covered by the end-point test.
constexpr Ease kAll[] = {Ease::Linear,     Ease::InSine,    Ease::OutSine,    Ease::InOutSine, Ease::InQuad,
                         Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,  Ease::InOutCubic,
                         Ease::InBack,     Ease::OutBack,   Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
                         Ease::InOutBounce, Ease::InElastic, Ease::OutElastic};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (Ease e : kAll) {
        EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(EvaluateEase(e, 1.0f), 1.0f) << static_cast<int>(e);
        // Times outside 0 to 1 must give the end values, so a frame that runs past the duration
        // can't extrapolate.
        EXPECT_EQ(EvaluateEase(e, -0.5f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(EvaluateEase(e, 1.5f), 1.0f) << static_cast<int>(e);
        // Continuous near the ends: no curve jumps at the clamp.
        EXPECT_NEAR(EvaluateEase(e, 0.0001f), 0.0f, 0.01f) << static_cast<int>(e);
        // A tolerance of 0.01 over a time step of 0.0001 allows steep starts, up to a slope of
        // about 100, but not a jump.
        EXPECT_NEAR(EvaluateEase(e, 0.9999f), 1.0f, 0.01f) << static_cast<int>(e);
    }
}

TEST(Ease, KnownPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The in and out forms mirror each other: InBounce at 0.5 is 1 - 0.765625 = 0.234375.
    // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and at 0.75 it is 1 - 0.125 = 0.875.
    for (Case c : {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::InQuad, 0.5f, 0.25f}, Case{Ease::OutQuad, 0.5f, 0.75f},
                   Case{Ease::InOutQuad, 0.25f, 0.125f}, Case{Ease::InOutQuad, 0.75f, 0.875f},
                   Case{Ease::InCubic, 0.5f, 0.125f}, Case{Ease::OutCubic, 0.5f, 0.875f},
                   Case{Ease::InOutCubic, 0.25f, 0.0625f}, Case{Ease::InSine, 0.5f, 0.29289322f},
                   Case{Ease::OutSine, 0.5f, 0.70710678f}, Case{Ease::InOutSine, 0.5f, 0.5f},
                   Case{Ease::OutBounce, 0.5f, 0.765625f}, Case{Ease::InBounce, 0.5f, 0.234375f},
                   Case{Ease::InOutBounce, 0.5f, 0.5f}, Case{Ease::InOutBack, 0.5f, 0.5f},
                   Case{Ease::OutBack, 0.5f, 1.0876975f}, Case{Ease::InBack, 0.5f, -0.0876975f}}) {
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
    }
}

TEST(Ease, OvershootAndUndershootWhereExpected) {
    float outBackMax = 0, inBackMin = 0, outElasticMax = 0, inElasticMin = 0;
    // Samples 0.01 to 0.99; the ends have their own test.
    for (int i = 1; i < 100; ++i) {
        float t = i / 100.0f;
        outBackMax = std::max(outBackMax, EvaluateEase(Ease::OutBack, t));
        inBackMin = std::min(inBackMin, EvaluateEase(Ease::InBack, t));
        outElasticMax = std::max(outElasticMax, EvaluateEase(Ease::OutElastic, t));
        inElasticMin = std::min(inElasticMin, EvaluateEase(Ease::InElastic, t));
        for (Ease e : {Ease::OutBounce, Ease::InBounce, Ease::InOutBounce, Ease::OutQuad, Ease::InOutSine}) {
            float v = EvaluateEase(e, t);
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
    EXPECT_NEAR(outBackMax, 1.1f, 0.01f);  // the classic ~10% overshoot
    EXPECT_NEAR(inBackMin, -0.1f, 0.01f);
    // Only a lower limit, as the samples may miss the true peak.
    EXPECT_GT(outElasticMax, 1.3f);
    EXPECT_LT(inElasticMin, -0.3f);
}

}  // namespace
}  // namespace kestrel::test
