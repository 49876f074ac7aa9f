/*
 * Steps an offline battle with one bot until it is playing, then turns a hero's disguise on and
 * off by hand and reads both the log and the model's state.
 */
#include "character/PlayerMischief.h"
#include "flow/BattleContent.h"
#include "flow/BattleSession.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// A hero that disguises in a battle finds its tree and puffs in the battle's pools: nothing
// is missing from them and the model shows.
TEST(BattlePools, ADisguiseFindsItsModelAndPuffsInThePools) {
    ScopedLogOutput quiet(false);
    World world;
    world.AddSystem<RealtimeSystem>();
    BattleOptions options;
    options.seed = 3;
    options.bots = 1;
    options.startPhase = 1;
    BattleSession session(world, BattleContent::Load(ContentFiles::ResolveDir()), options);
    ASSERT_TRUE(session.EnterOffline());
    // At most 1000 steps of 0.02, or 20 simulated seconds, so a battle that never starts fails the
    // assert below instead of hanging.
    for (int i = 0; i < 1000 && !session.IsPlaying(); ++i) {
        world.Step(0.02f);
        session.AfterFrame();
    }
    ASSERT_TRUE(session.IsPlaying());
    PlayerMischief* disguise = world.FindObjectOfType<PlayerMischief>();
    ASSERT_NE(disguise, nullptr);
    // Capturing starts only now, so the counts below leave out whatever the battle logged while
    // starting.
    LogCapture log;
    disguise->OnActive();
    // 0.3 simulated seconds for the disguise to take effect.
    for (int i = 0; i < 15; ++i) world.Step(0.02f);
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing template"), 0u);
    ASSERT_TRUE(disguise->gfxMischief);
    EXPECT_TRUE(disguise->gfxMischief->activeInHierarchy());
    disguise->OnDeactive();
    world.Step(0.02f);
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing template"), 0u);
    EXPECT_FALSE(disguise->gfxMischief->activeSelf());
}

}  // namespace
}  // namespace kestrel::test
