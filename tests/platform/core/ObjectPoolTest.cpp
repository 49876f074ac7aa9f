/*
 * Exercises the world's object pool: spawning from a template, returning at once or after a delay,
 * and reuse of returned objects. The fixture's template counts how often it builds, so a test can
 * tell a reused object from a new one, and the Bullet component records where it stood when it was
 * enabled. Tests advance time with World::Step wherever a delay or a destruction has to take
 * effect.
 */
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace kestrel::test {
namespace {

// Remembers where it was when enabled.
class Bullet : public Component {
public:
    void OnEnable() override {
        ++enables;
        enabledAt = transform().position();
    }
    int enables = 0;
    glm::vec3 enabledAt{0};
};

class Pools : public ::testing::Test {
protected:
    World world;
    int builds = 0;
    // The builder captures the fixture to count its calls; builds therefore goes up only when the
    // pool had no returned object to hand out.
    Template bullet{"bullet", [this](GameObject& o) {
                        ++builds;
                        o.AddComponent<Bullet>();
                    }};
};

TEST_F(Pools, DespawnedObjectsAreReusedBeforeNewOnesAreBuilt) {
    ObjectPool& pool = world.pools();
    GameObject& first = pool.Spawn(bullet);
    GameObject& second = pool.Spawn(bullet);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(pool.IsSpawned(first));

    EXPECT_TRUE(pool.Despawn(first));
    EXPECT_FALSE(first.activeSelf());
    EXPECT_FALSE(pool.IsSpawned(first));
    EXPECT_EQ(pool.pooledCount("bullet"), 1u);

    const glm::vec3 at{3, 0, 4};
    // A quarter turn about +Y takes the forward axis from +Z to +X, which the dot product below
    // checks.
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    GameObject& again = pool.Spawn(bullet, at, turn);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(again.activeInHierarchy());
    auto* component = again.GetComponent<Bullet>();
    ASSERT_NE(component, nullptr);
    // Once for each spawn: returning the object deactivates it, so the next spawn enables its
    // components again.
    EXPECT_EQ(component->enables, 2);
    EXPECT_EQ(component->enabledAt, at) << "placed before it is enabled";
    EXPECT_NEAR(glm::dot(again.transform().forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);

    // A fresh object is placed before its components wake, too.
    GameObject& third = pool.Spawn(bullet, {7, 0, 7}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(third.GetComponent<Bullet>()->enabledAt, glm::vec3(7, 0, 7));
}

TEST_F(Pools, DespawnRefusesObjectsItDoesNotHold) {
    ObjectPool& pool = world.pools();
    GameObject& object = pool.Spawn(bullet);
    EXPECT_TRUE(pool.Despawn(object));
    EXPECT_FALSE(pool.Despawn(object)) << "already returned";
    // It shares the template's name but was not spawned by the pool, so a matching name must not
    // be enough to return it.
    GameObject& stranger = world.CreateObject("bullet");
    EXPECT_FALSE(pool.Despawn(stranger));
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_FALSE(pool.IsSpawned(stranger));
}

TEST_F(Pools, DelayedDespawnUsesScaledTimeAndIsCancelledByAnEarlierReturn) {
    ObjectPool& pool = world.pools();
    GameObject& object = pool.Spawn(bullet);
    // The return value is true as soon as the delay is accepted. The object stays spawned after
    // 0.05 s and goes back at 0.1 s.
    EXPECT_TRUE(pool.Despawn(object, 0.1f));
    world.Step(0.05f);
    EXPECT_TRUE(pool.IsSpawned(object));
    world.Step(0.05f);
    EXPECT_FALSE(pool.IsSpawned(object));
    EXPECT_FALSE(object.activeSelf());

    // Returned and handed out again before the timer: the stale timer must not take it back.
    GameObject& reused = pool.Spawn(bullet);
    ASSERT_EQ(&reused, &object);
    EXPECT_TRUE(pool.Despawn(reused, 0.1f));
    // This immediate return ends the life the 0.1 s timer was set for. The next spawn yields the
    // same address, so the address alone cannot tell whether the timer still applies.
    EXPECT_TRUE(pool.Despawn(reused));
    GameObject& thirdLife = pool.Spawn(bullet);
    ASSERT_EQ(&thirdLife, &object);
    // Runs to 0.2 s, well past the old timer.
    for (int i = 0; i < 4; ++i) world.Step(0.05f);
    EXPECT_TRUE(pool.IsSpawned(thirdLife));
}

TEST_F(Pools, DestroyedObjectsLeaveThePool) {
    ObjectPool& pool = world.pools();
    GameObject& object = pool.Spawn(bullet);
    pool.Despawn(object);
    // The object is lying in the pool when it is destroyed. After the Step it is gone, and the
    // next spawn has to build a second one rather than hand out a dead object.
    Destroy(object);
    world.Step(0.02f);
    GameObject& fresh = pool.Spawn(bullet);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(pool.IsSpawned(fresh));
    EXPECT_EQ(pool.pooledCount("bullet"), 0u);
}

TEST_F(Pools, TemplatesAreKeyedByName) {
    ObjectPool& pool = world.pools();
    Template copy = bullet;  // same name: same pool
    Template other{"shell", [](GameObject&) {}};
    GameObject& object = pool.Spawn(bullet);
    pool.Despawn(object);
    GameObject& shell = pool.Spawn(other);
    EXPECT_NE(&shell, &object) << "another template never takes a pooled bullet";
    EXPECT_EQ(&pool.Spawn(copy), &object);
}

}  // namespace
}  // namespace kestrel::test
