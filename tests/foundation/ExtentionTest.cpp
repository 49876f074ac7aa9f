/*
 * Checks delayed calls by stepping a small world in frames of 0.1 seconds and counting callbacks.
 * A call belongs to an owner component, follows the world's scaled time, and is dropped with the
 * owner's routines or the owner itself.
 */
#include "foundation/Extention.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

struct Owner : Component {};

class DelayCallTest : public ::testing::Test {
protected:
    World world;
    Owner& owner = world.CreateObject("owner").AddComponent<Owner>();
    int calls = 0;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.1f);
    }
};

TEST_F(DelayCallTest, RunsOnceAfterTheDelay) {
    EXPECT_NE(Extention::DelayCall(owner, 0.45f, [&] { ++calls; }), 0u);
    // Four frames reach about 0.4 s and the fifth 0.5 s; a delay between two frames keeps float
    // rounding out of the result.
    Frames(4);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayCallTest, FollowsScaledTime) {
    world.time().timeScale = 0.5f;
    Extention::DelayCall(owner, 0.28f, [&] { ++calls; });
    // At half speed a frame adds 0.05 s: five give 0.25, six give 0.30, past 0.28.
    Frames(5);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayCallTest, IsDroppedWithItsOwnersRoutines) {
    Extention::DelayCall(owner, 0.2f, [&] { ++calls; });
    owner.StopAllRoutines();
    // The weights 1, 10 and 100 make the sum tell which calls ran.
    RoutineId kept = Extention::DelayCall(owner, 0.2f, [&] { calls += 10; });
    RoutineId stopped = Extention::DelayCall(owner, 0.2f, [&] { calls += 100; });
    EXPECT_TRUE(owner.StopRoutine(stopped));
    EXPECT_NE(kept, 0u);
    Frames(5);
    EXPECT_EQ(calls, 10);
}

TEST_F(DelayCallTest, IsDroppedWhenItsOwnerIsDestroyed) {
    Extention::DelayCall(owner, 0.2f, [&] { ++calls; });
    Destroy(owner.gameObject());
    Frames(5);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kestrel::test
