// The match-found popup's animation on the world's clock: the background fading in, the content
// bouncing in, and after 1.2 s growing while the popup fades out, closing when the growing ends.
#include "FlowWorld.h"
#include "flow/MatchFound.h"
#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

struct Sample {
    float background, scale, alpha;
    bool closed;
};

TEST(MatchFound, FadesTheBackgroundBouncesTheContentThenGrowsFadesAndCloses) {
    FlowWorld f;
    MatchFound& popup = MatchFound::Build(*f.world);
    int closed = 0;
    popup.OnClosed.Add([&] { ++closed; });
    const float restZ = popup.transform().localPosition().z;
    popup.Show();
    EXPECT_TRUE(popup.IsShown());
    EXPECT_FLOAT_EQ(popup.transform().localPosition().z, restZ - MatchFound::kDepthBack);

    auto sample = [&] {
        return Sample{popup.imgBackground->color().a, popup.transContent->transform().localScale().x,
                      popup.canvasGroup->alpha(), closed > 0};
    };
    // Time since Show at each check, and what the popup shows then.
    struct Check {
        float at;
        float background, scaleMin, scaleMax, alpha;
        bool closed;
    };
    // Tweens without an ease of their own run out-quadratic: e(t) = 1 - (1 - t)^2.
    auto outQuad = [](float t) { return 1 - (1 - t) * (1 - t); };
    const Check checks[] = {
        {0.0f, 0.0f, 1.84f, 1.86f, 1.0f, false},                     // just shown
        {0.26f, 0.75f * outQuad(0.52f), 0.99f, 1.01f, 1.0f, false},  // bounced in, background on its way
        {0.6f, 0.75f, 0.99f, 1.01f, 1.0f, false},                    // standing
        {1.19f, 0.75f, 0.99f, 1.01f, 1.0f, false},                   // still standing
        {1.4f, 0.75f, 1.37f, 1.38f, 1 - outQuad(0.4f), false},       // growing and fading
        {1.58f, 0.75f, 1.49f, 1.5f, 1 - outQuad(0.76f), false},      // nearly grown, still open
        {1.7f, 0.75f, 1.5f, 1.5f, 0.0f, true},                       // grown: closed
    };
    float now = 0;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.at);
        while (now + 1e-4f < c.at) {
            f.Step();
            now += FlowWorld::kFrame;
        }
        const Sample s = sample();
        EXPECT_NEAR(s.background, c.background, 0.02f);
        EXPECT_GE(s.scale, c.scaleMin - 1e-3f);
        EXPECT_LE(s.scale, c.scaleMax + 1e-3f);
        EXPECT_NEAR(s.alpha, c.alpha, 0.02f);
        EXPECT_EQ(s.closed, c.closed);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_FALSE(popup.canvasGroup->blocksRaycasts);

    // Shown again: the same animation from the same place, closing once more.
    popup.Show();
    EXPECT_FLOAT_EQ(popup.transform().localPosition().z, restZ - MatchFound::kDepthBack);
    EXPECT_NEAR(popup.transContent->transform().localScale().x, 1.85f, 1e-3f);
    f.Step(int(1.8f / FlowWorld::kFrame));
    EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace kestrel::test
