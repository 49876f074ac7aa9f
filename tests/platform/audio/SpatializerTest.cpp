#include "platform/audio/Spatializer.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(Spatializer, AttenuationIsFullUpToTheNearDistanceAndSilentFromTheFarDistance) {
    struct Case {
        float distance;
        float expected;
    };
    const float near = 0.5f, far = 50.0f;
    const Case cases[] = {
        {0.0f, 1.0f},
        {0.3f, 1.0f},
        {0.5f, 1.0f},
        {1.0f, 0.5f * (49.0f / 49.5f)},
        {5.0f, 0.1f * (45.0f / 49.5f)},
        {49.0f, (0.5f / 49.0f) * (1.0f / 49.5f)},
        {50.0f, 0.0f},
        {80.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Spatializer::Attenuation(c.distance, near, far), c.expected, 1e-6f) << "at " << c.distance;
    }
    float previous = 1.0f;
    for (float d = 0.5f; d <= 50.0f; d += 0.25f) {
        const float a = Spatializer::Attenuation(d, near, far);
        EXPECT_LE(a, previous) << "louder farther away at " << d;
        previous = a;
    }
    // A far distance not beyond the near one hears only what is inside the near distance.
    EXPECT_EQ(Spatializer::Attenuation(0.2f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(Spatializer::Attenuation(2.0f, 1.0f, 1.0f), 0.0f);
}

TEST(Spatializer, PanFollowsTheListenersRightAxis) {
    struct Case {
        glm::vec3 right;
        glm::vec3 source;
        float pan;
    };
    const Case cases[] = {
        {{1, 0, 0}, {10, 0, 0}, 1.0f},      // to the right
        {{1, 0, 0}, {-3, 0, 0}, -1.0f},     // to the left
        {{1, 0, 0}, {0, 0, 7}, 0.0f},       // straight ahead
        {{1, 0, 0}, {0, 0, -7}, 0.0f},      // behind
        {{1, 0, 0}, {5, 0, 5}, 0.70710678f},  // ahead and to the right
        {{1, 0, 0}, {0, 0, 0}, 0.0f},       // on the listener
        {{0, 0, -1}, {10, 0, 0}, 0.0f},     // listener turned to face +x: the source is ahead
        {{0, 0, -1}, {0, 0, -4}, 1.0f},     // ... and -z is now on its right
        {{0, 0, -2}, {0, 0, 4}, -1.0f},     // the right axis's length does not matter
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Spatializer::Pan({0, 0, 0}, c.right, c.source), c.pan, 1e-5f)
            << "source " << c.source.x << "," << c.source.z << " right " << c.right.x << "," << c.right.z;
    }
    // Relative to where the listener is, not to the origin.
    EXPECT_NEAR(Spatializer::Pan({20, 0, 0}, {1, 0, 0}, {10, 0, 0}), -1.0f, 1e-5f);
}

TEST(Spatializer, PanGainsKeepTheCentreAtFullVolumeAndSilenceTheFarEarAtTheSides) {
    struct Case {
        float pan, left, right;
    };
    const Case cases[] = {{0.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {-5.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        const StereoGains g = Spatializer::PanGains(c.pan);
        EXPECT_NEAR(g.left, c.left, 1e-5f) << c.pan;
        EXPECT_NEAR(g.right, c.right, 1e-5f) << c.pan;
    }
    const StereoGains half = Spatializer::PanGains(0.5f);
    EXPECT_EQ(half.right, 1.0f);
    EXPECT_GT(half.left, 0.2f);
    EXPECT_LT(half.left, 0.8f);
}

}  // namespace
}  // namespace kestrel::test
