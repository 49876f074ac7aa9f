/*
 * Drives a Vibration component through a bare World and compares the camera's local pose with the
 * rest pose noted at the start. The fixture tests cover the shake that begins by itself, stopping,
 * restarting and deactivating in mid-shake, and the bounds of a random shake. The last test builds
 * its own world for a component told not to start on its own. Time moves only when a test calls
 * Step, so frame counts can be predicted.
 */
#include "services/Vibration.h"

#include "foundation/Util.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrel::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class VibrationTest : public ::testing::Test {
protected:
    // The pose is in place before the component is added, so the component never sees the camera
    // anywhere else. Position and angles are non-zero, so a reset to the origin or to no rotation
    // cannot pass for a return to rest.
    VibrationTest() {
        GameObject& camera = world.CreateObject("Camera");
        camera.transform().SetLocalPosition(rest);
        camera.transform().SetLocalEulerAngles({45, 30, 0});
        restRotation = camera.transform().localRotation();
        shaker = &camera.AddComponent<Vibration>();
    }
    glm::vec3 Offset() const { return shaker->transform().localPosition() - rest; }
    // Position must match exactly, rotation within 1e-6 per component. The components are compared
    // one by one, so a negated quaternion would fail although it turns the same way.
    void ExpectAtRest() const {
        EXPECT_EQ(shaker->transform().localPosition(), rest);
        const glm::quat q = shaker->transform().localRotation();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], restRotation[i], 1e-6f);
    }

    World world;
    const glm::vec3 rest{1.0f, 12.0f, -8.0f};
    glm::quat restRotation;
    Vibration* shaker = nullptr;
};

TEST_F(VibrationTest, ShakesOnItsFirstFrameDecaysPerShakeAndReturnsToRest) {
    // Speed 60 at 60 frames a second: a grows by one radian a frame, so a shake is 7 frames.
    std::vector<float> peaks;
    float peak = 0.0f;
    int frames = 0;
    int shakesLeft = -1;
    bool rotated = false;
    // The cap keeps an endless shake from hanging the test: frames would reach 200 and fail the
    // count check below.
    while (frames < 200) {
        world.Step(kFrame);
        ++frames;
        // The frame that ends the whole run is not sampled, and a peak still being gathered is
        // dropped, so peaks can hold fewer entries than there were shakes.
        if (!shaker->isShaking()) break;
        const glm::vec3 offset = Offset();
        ASSERT_NEAR(offset.x, offset.y, 1e-5f);  // every axis moves by the vertical distance
        ASSERT_NEAR(offset.z, offset.y, 1e-5f);
        rotated = rotated || shaker->transform().localRotation() != restRotation;
        // The frame that ends a shake still moves by that shake's distance.
        peak = std::max(peak, std::fabs(offset.y));
        // shakesLeft is -1 until a count has been stored, so the first frame cannot close a shake.
        if (shakesLeft != -1 && shaker->actualNumberOfShakes != shakesLeft) {
            peaks.push_back(peak);
            peak = 0.0f;
        }
        shakesLeft = shaker->actualNumberOfShakes;
    }
    EXPECT_TRUE(rotated);
    // Eight shakes of seven frames make 56, so 53 to 59 frames pass.
    EXPECT_NEAR(frames, 8 * 7, 3);
    ASSERT_GE(peaks.size(), 6u);
    EXPECT_NEAR(peaks[0], 0.15f, 0.02f);
    // Each peak is held against the measured one before it, so small errors do not add up: 0.15
    // should be followed by about 0.075, then 0.0375.
    for (std::size_t i = 1; i < peaks.size(); ++i) EXPECT_NEAR(peaks[i], peaks[i - 1] * 0.5f, 0.01f) << "shake " << i;
    EXPECT_EQ(shaker->actualNumberOfShakes, 0);
    ExpectAtRest();
}

TEST_F(VibrationTest, StoppingOrRestartingMidShakePutsTheTransformBackAtRest) {
    world.Step(kFrame);
    world.Step(kFrame);
    // Without a real displacement here, being at rest after the stop would prove nothing.
    ASSERT_NE(Offset(), glm::vec3(0.0f));
    shaker->StopShaking();
    EXPECT_FALSE(shaker->isShaking());
    ExpectAtRest();
    for (int i = 0; i < 5; ++i) world.Step(kFrame);
    ExpectAtRest();

    // Restarts while displaced keep the same rest pose.
    for (int restart = 0; restart < 4; ++restart) {
        // If a restart took the displaced pose as its new rest, the error would build up over the
        // four rounds and show in ExpectAtRest below.
        shaker->StartShaking(3, {0, 0.5f, 0}, glm::quat(0, 0.05f, 0.05f, 0.05f), 60.0f, 0.5f);
        world.Step(kFrame);
        world.Step(kFrame);
        ASSERT_NE(Offset(), glm::vec3(0.0f));
    }
    // Three shakes at speed 60 take about 3 * 7 = 21 frames, so 40 are enough to finish.
    for (int i = 0; i < 40; ++i) world.Step(kFrame);
    EXPECT_FALSE(shaker->isShaking());
    ExpectAtRest();

    // Deactivating the camera mid-shake leaves it at rest too.
    shaker->StartShaking();
    world.Step(kFrame);
    world.Step(kFrame);
    shaker->gameObject().SetActive(false);
    ExpectAtRest();
}

TEST_F(VibrationTest, ARandomShakeDrawsItsCountSpeedAndAmountsWithinTheirBounds) {
    world.Step(kFrame);  // the shake on awake
    std::set<int> counts;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Util::SetSeed(world, seed);
        shaker->StartShakingRandom(0.1f, 0.2f, 0.01f, 0.02f);
        counts.insert(shaker->actualNumberOfShakes);
        // These bounds lie 20 percent either side of 60 and 0.5: 48 to 72 for the speed, 0.4 to
        // 0.6 for the multiplier. Both ends are allowed, while the distances below must stay under
        // their upper bound.
        ASSERT_GE(shaker->actualShakeSpeed, 48.0f);
        ASSERT_LE(shaker->actualShakeSpeed, 72.0f);
        ASSERT_GE(shaker->actualDecreaseMultiplier, 0.4f);
        ASSERT_LE(shaker->actualDecreaseMultiplier, 0.6f);
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_GE(shaker->actualStartingShakeDistance[axis], 0.1f);
            ASSERT_LT(shaker->actualStartingShakeDistance[axis], 0.2f);
        }
        ASSERT_GE(shaker->actualStartingRotationAmount.x, 0.01f);
        ASSERT_LT(shaker->actualStartingRotationAmount.z, 0.02f);
    }
    // Equality works both ways: no count outside 6 to 9 may turn up, and each of the four must
    // appear at least once in the 200 seeds.
    EXPECT_EQ(counts, (std::set<int>{6, 7, 8, 9}));

    // The same seed gives the same shake.
    Util::SetSeed(world, 77);
    shaker->StartShakingRandom(0.1f, 0.2f, 0.01f, 0.02f);
    const float speed = shaker->actualShakeSpeed;
    Util::SetSeed(world, 77);
    shaker->StartShakingRandom(0.1f, 0.2f, 0.01f, 0.02f);
    EXPECT_EQ(shaker->actualShakeSpeed, speed);
}

TEST(Vibration, WithoutVibrateOnAwakeNothingMovesUntilAsked) {
    World world;
    GameObject& camera = world.CreateObject("Camera");
    auto& shaker = camera.AddComponent<Vibration>();
    // Cleared before the first Step, because a component left alone is already shaking after one
    // step, as the first fixture test shows.
    shaker.vibrateOnAwake = false;
    for (int i = 0; i < 5; ++i) world.Step(kFrame);
    EXPECT_FALSE(shaker.isShaking());
    EXPECT_EQ(camera.transform().localPosition(), glm::vec3(0.0f));
    // A shake of no shakes is over at once.
    shaker.StartShaking(0, {0, 1, 0}, glm::quat(0, 0, 0, 0), 60.0f, 0.5f);
    EXPECT_FALSE(shaker.isShaking());
    EXPECT_EQ(camera.transform().localPosition(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace kestrel::test
