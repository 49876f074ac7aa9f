/*
 * Steps small scenes of walls, balls and boxes and compares the resulting transforms and
 * velocities with values worked out by hand. A physics step is 0.02 s, so 50 steps make one
 * second. Box2D simulates the ground plane of x and z, while the height y is integrated beside it,
 * which is why several tests check y on its own. Tests that loop over cases build a new World for
 * each, so no contact or setting carries over.
 */
#include "PhysicsTestKit.h"

#include "platform/core/Layers.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace kestrel::test {
namespace {

// Walks its body by velocity every physics step, as a character does, and keeps the
// furthest x its body reached.
class Walker : public Component {
public:
    explicit Walker(glm::vec3 velocity) : velocity(velocity) {}
    // Set again before each step, because a contact takes away the speed into the wall; this keeps
    // the body pressing against it.
    void FixedUpdate() override { gameObject().GetComponent<Rigidbody>()->SetVelocity(velocity); }
    void LateUpdate() override { maxX = std::max(maxX, transform().position().x); }
    glm::vec3 velocity;
    // Starts far below any position in these scenes, so the first LateUpdate replaces it.
    float maxX = -1e9f;
};

// Box2D's default b2_linearSlop. Polygons carry a skin of two slops and the solver leaves one slop
// of overlap, so a resting ball shows a gap of one.
constexpr float kLinearSlop = 0.005f;

// A character driven into a building for 2 s never gets into it and rests a linear slop short.
TEST(Bodies, WalkingIntoAWallStopsAtIt) {
    // At 90 the ball covers 1.8 units a step, more than the wall's thickness of 1, so the fastest
    // case also tests for tunnelling.
    for (float speed : {3.0f, 8.0f, 30.0f, 90.0f}) {
        SCOPED_TRACE(speed);
        World world;
        MakeWall(world, "Building", {5.5f, 0, 0}, {1, 3, 10});  // face at x = 5
        Rigidbody& hero = MakeBall(world, "Hero", {0, 0, 0}, 0.5f);
        hero.SetFreezeRotation(true);
        Walker& walker = hero.gameObject().AddComponent<Walker>(glm::vec3(speed, 0, 0));
        StepPhysics(world, 100);
        EXPECT_LE(walker.maxX + 0.5f, 5.0f + kLinearSlop) << "went into the wall";
        // The face at 5, less the radius 0.5 and the slop, puts the centre at 4.495.
        EXPECT_NEAR(hero.transform().position().x, 5.0f - 0.5f - kLinearSlop, 0.002f);
    }
}

// A diagonal walk along a wall slides along it (no friction by default) and stays outside.
TEST(Bodies, WalkingAlongAWallSlides) {
    World world;
    MakeWall(world, "Building", {5.5f, 0, 0}, {1, 3, 40});
    Rigidbody& hero = MakeBall(world, "Hero", {4, 0, 0}, 0.5f);
    hero.SetFreezeRotation(true);
    Walker& walker = hero.gameObject().AddComponent<Walker>(glm::vec3(3, 0, 3));
    StepPhysics(world, 100);
    EXPECT_LE(walker.maxX, 4.5f);
    // 3 units a second for 2 s; friction against the wall would make it fall short of 6.
    EXPECT_NEAR(hero.transform().position().z, 6.0f, 0.05f);
}

TEST(Bodies, FastBulletDoesNotTunnelThroughAThinWall) {
    struct Case {
        const char* name;
        bool wallMoves;  // a heavy dynamic wall instead of static scenery
        bool bullet;
        bool passes;
    };
    const std::vector<Case> cases{
        {"bullet against a static wall", false, true, false},
        {"plain body against a static wall", false, false, false},
        {"bullet against a heavy moving wall", true, true, false},
        // Without the flag Box2D does no continuous test between moving bodies.
        {"plain body against a heavy moving wall", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        BoxCollider& wall = MakeWall(world, "Wall", {5, 0, 0}, {0.05f, 1, 4});
        // A collider without a Rigidbody is static scenery, so adding one turns the wall into a
        // moving body. The huge mass keeps it near x = 5, which the check below relies on.
        if (c.wallMoves) wall.gameObject().AddComponent<Rigidbody>().SetMass(1e6f);
        Rigidbody& shot = MakeBall(world, "Shot", {0, 0, 0}, 0.05f);
        shot.SetBullet(c.bullet);
        // Stays below Box2D's default limit of 2 units of movement per step, beyond which the
        // speed would be cut.
        shot.SetVelocity({95, 0, 0});  // 1.9 units per step, 38 times the wall's thickness
        // Unhindered, the shot would travel 19 units in 10 steps, so ending on either side of x =
        // 5 is a clear result.
        StepPhysics(world, 10);
        EXPECT_EQ(shot.transform().position().x > 5, c.passes) << shot.transform().position().x;
    }
}

TEST(Bodies, WriteBackKeepsTheHeightAndCodeMovesTeleport) {
    World world;
    Rigidbody& body = MakeBall(world, "Ball", {0, 3, 0}, 0.5f);
    body.SetVelocity({2, 0, 1});
    StepPhysics(world, 50);
    // One second at (2, 0, 1) moves x and z, and the starting height of 3 must survive the
    // write-back from the flat simulation.
    EXPECT_NEAR(glm::distance(body.transform().position(), glm::vec3(2, 3, 1)), 0, 1e-3f);

    body.transform().SetPosition({10, 7, 10});  // a teleport by code keeps the velocity
    StepPhysics(world, 1);
    // One step after the teleport adds 2 * 0.02 = 0.04 to x and 1 * 0.02 = 0.02 to z.
    EXPECT_NEAR(glm::distance(body.transform().position(), glm::vec3(10.04f, 7, 10.02f)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(body.velocity(), glm::vec3(2, 0, 1)), 0, 1e-4f);
}

TEST(Bodies, StaticColliderMovedByCodeBlocksAtItsNewPlace) {
    World world;
    BoxCollider& wall = MakeWall(world, "Wall", {5.5f, 0, 0}, {1, 1, 10});
    Rigidbody& hero = MakeBall(world, "Hero", {0, 0, 0}, 0.5f);
    hero.gameObject().AddComponent<Walker>(glm::vec3(4, 0, 0));
    // The hero is at about x = 0.8 after these steps, with its edge at 1.3, so it is still clear
    // of the wall's new place.
    StepPhysics(world, 10);
    wall.transform().SetPosition({2.5f, 0, 0});  // face now at x = 2
    StepPhysics(world, 100);
    EXPECT_NEAR(hero.transform().position().x, 1.5f - kLinearSlop, 0.002f);
}

TEST(Bodies, HeadingFollowsTheBodyUnlessFrozen) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        World world;
        GameObject& o = MakeObject(world, "Crate", {0, 0, 0});
        o.AddComponent<BoxCollider>(glm::vec3(1, 1, 1));
        Rigidbody& body = o.AddComponent<Rigidbody>();
        // Damping would slow the spin; without it, 0.5 rad/s for one second turns the crate by 0.5
        // rad, about 28.6 degrees.
        body.SetAngularDamping(0);
        body.SetFreezeRotation(frozen);
        body.SetAngularVelocity(0.5f);
        StepPhysics(world, 50);
        // Euler angles are in degrees but angular velocity is in radians per second, hence the
        // conversion here and none below.
        EXPECT_NEAR(o.transform().eulerAngles().y, frozen ? 0.0f : glm::degrees(0.5f), 0.05f);
        EXPECT_NEAR(body.angularVelocity(), frozen ? 0.0f : 0.5f, 1e-4f);
    }
}

// Turning a body by code turns its shape: a long box turned a quarter covers z, not x.
TEST(Bodies, TurningByCodeTurnsTheShape) {
    World world;
    GameObject& o = MakeObject(world, "Plank", {0, 0, 0});
    o.AddComponent<BoxCollider>(glm::vec3(4, 1, 0.5f));
    o.AddComponent<Rigidbody>().SetFreezeRotation(true);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    // The plank reaches x = 2, so a probe at 1.8 hits it. No step has run yet, so queries must see
    // new colliders at once.
    EXPECT_EQ(physics.OverlapSphere({1.8f, 0, 0}, 0.05f).size(), 1u);
    o.transform().SetEulerAngles({0, 90, 0});
    StepPhysics(world, 1);
    // After the quarter turn the plank covers only 0.25 to each side in x, and its long half
    // reaches z = 2 instead.
    EXPECT_EQ(physics.OverlapSphere({1.8f, 0, 0}, 0.05f).size(), 0u);
    EXPECT_EQ(physics.OverlapSphere({0, 0, 1.8f}, 0.05f).size(), 1u);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90.0f, 1e-3f);
}

// Colliders on children belong to the body; without the body they become scenery.
TEST(Bodies, ChildCollidersRideOnTheBody) {
    World world;
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    GameObject& cart = MakeObject(world, "Cart", {0, 0, 0});
    Rigidbody& body = cart.AddComponent<Rigidbody>();
    GameObject& front = world.CreateObject("Front");
    front.transform().SetParent(&cart.transform(), false);
    front.transform().SetLocalPosition({0, 0, 2});
    BoxCollider& box = front.AddComponent<BoxCollider>(glm::vec3(1, 1, 1));
    body.SetVelocity({5, 0, 0});
    StepPhysics(world, 50);

    EXPECT_EQ(box.attachedRigidbody(), &body);
    // The child's shape is attached to the cart's body; a count of 2 would mean it had got a body
    // of its own.
    EXPECT_EQ(physics.box2d().GetBodyCount(), 1);
    EXPECT_NEAR(glm::distance(front.transform().position(), glm::vec3(5, 0, 2)), 0, 1e-3f);
    EXPECT_EQ(NamesOf(physics.OverlapSphere({5, 0, 2}, 0.1f)), std::vector<std::string>{"Front"});

    // Disabling the body must release the child's collider, which then stays where the ride left
    // it, at (5, 0, 2).
    body.SetEnabled(false);
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    StepPhysics(world, 10);
    EXPECT_EQ(physics.box2d().GetBodyCount(), 1);  // the collider's own static body
    EXPECT_EQ(physics.box2d().GetBodyList()->GetType(), b2_staticBody);
    EXPECT_EQ(NamesOf(physics.OverlapSphere({5, 0, 2}, 0.1f)), std::vector<std::string>{"Front"});
}

TEST(Bodies, ForceModes) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity change after one step from a push of 10 on a mass of 2
    };
    // A force is scaled by the step and divided by the mass, 10 / 2 * 0.02 = 0.1; an acceleration
    // ignores the mass, 0.2; an impulse ignores the step, 5; a velocity change ignores both, 10.
    const std::vector<Case> cases{
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        World world;
        Rigidbody& body = MakeBall(world, "Ball", {0, 0, 0}, 0.5f);
        body.SetMass(2);
        StepPhysics(world, 1);
        // Pushes along x and y equally, since the height is integrated apart from Box2D and has to
        // follow the same rules.
        body.AddForce({10, 10, 0}, c.mode);
        StepPhysics(world, 1);
        EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f);
        EXPECT_NEAR(body.velocity().y, c.expected, 1e-4f);
        StepPhysics(world, 1);  // forces last one step; impulses once
        EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f);
        EXPECT_NEAR(body.velocity().y, c.expected, 1e-4f);
    }
}

TEST(Bodies, HeightIsIntegratedWithOwnGravity) {
    World world;
    Rigidbody& ball = MakeBall(world, "Ball", {0, 10, 0}, 0.5f);
    ball.SetUseGravity(true);
    Rigidbody& held = MakeBall(world, "Held", {5, 10, 0}, 0.5f);
    held.SetUseGravity(true);
    held.SetConstraints(RigidbodyConstraints::FreezePositionY);
    // Gravity is not switched on for this one, so it must keep its height without any constraint.
    Rigidbody& floating = MakeBall(world, "Floating", {-5, 10, 0}, 0.5f);
    StepPhysics(world, 50);
    // Semi-implicit Euler: y = y0 - g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(ball.transform().position().y, 10 - 9.81f * 0.0004f * 1275, 1e-3f);
    EXPECT_NEAR(ball.velocity().y, -9.81f, 1e-3f);
    EXPECT_FLOAT_EQ(held.transform().position().y, 10);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 10);

    ball.Sleep();
    // Gravity is still enabled for the ball, and these steps must not wake it.
    StepPhysics(world, 5);
    EXPECT_TRUE(ball.IsSleeping());
    EXPECT_EQ(ball.velocity(), glm::vec3(0));
}

TEST(Bodies, DampingSlowsTheGroundAndTheHeightAlike) {
    World world;
    Rigidbody& body = MakeBall(world, "Ball", {0, 0, 0}, 0.5f);
    body.SetLinearDamping(5);
    body.SetVelocity({10, 10, 0});
    StepPhysics(world, 1);
    // Box2D divides the speed by 1 + dt * damping, here 1 + 0.02 * 5 = 1.1, and the height must
    // use the same formula.
    EXPECT_NEAR(body.velocity().x, 10 / 1.1f, 1e-4f);
    EXPECT_NEAR(body.velocity().y, 10 / 1.1f, 1e-4f);
    // The position advances with the speed after damping, so the first step gives 0.1818 and not
    // 0.2.
    EXPECT_NEAR(body.transform().position().y, 0.02f * 10 / 1.1f, 1e-5f);
}

TEST(Bodies, FrozenAxesStayPut) {
    World world;
    Rigidbody& body = MakeBall(world, "Ball", {1, 0, 1}, 0.5f);
    body.SetConstraints(RigidbodyConstraints::FreezePositionX);
    body.SetVelocity({3, 0, 3});
    StepPhysics(world, 10);
    // 10 steps at 3 units a second move z by 0.6, while the frozen x stays at 1.
    EXPECT_NEAR(glm::distance(body.transform().position(), glm::vec3(1, 0, 1.6f)), 0, 1e-4f);
    EXPECT_EQ(body.velocity().x, 0);
}

TEST(Bodies, KinematicBodiesMoveByVelocityIgnoreForcesAndPush) {
    World world;
    Rigidbody& pusher = MakeBall(world, "Pusher", {0, 0, 0}, 0.5f, true);
    MakeWall(world, "Scenery", {0.8f, 0, 0}, {0.5f, 1, 0.5f});  // on its path: passed through
    // Set 0.6 off the pusher's line with radii adding up to 1, so it is struck off centre and
    // shoved aside as well as forward.
    Rigidbody& ball = MakeBall(world, "Ball", {2, 0, 0.6f}, 0.5f);
    pusher.AddForce({100, 0, 0}, ForceMode::VelocityChange);
    EXPECT_EQ(pusher.velocity(), glm::vec3(0));
    pusher.SetVelocity({2, 0, 0});
    StepPhysics(world, 50);
    // Exactly one second at 2 units a second: neither the scenery nor the ball may slow a
    // kinematic body.
    EXPECT_NEAR(glm::distance(pusher.transform().position(), glm::vec3(2, 0, 0)), 0, 1e-3f);
    EXPECT_GT(glm::distance(ball.transform().position(), glm::vec3(2, 0, 0.6f)), 0.3f);
}

TEST(Bodies, LayerMatrixDecidesWhatCollides) {
    struct Case {
        const char* name;
        bool ignore;
        bool ignoreWhileTouching;
        bool passes;
    };
    const std::vector<Case> cases{
        {"colliding layers block", false, false, false},
        {"ignored layers pass through", true, false, true},
        {"ignoring while pressed against the wall lets go", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        PhysicsWorld& physics = PhysicsWorld::Of(world);
        if (c.ignore) physics.IgnoreLayerCollision(Layers::Player, Layers::House);
        // Asks with the layers swapped, because the rule must hold in both orders.
        EXPECT_EQ(physics.GetIgnoreLayerCollision(Layers::House, Layers::Player), c.ignore);
        MakeWall(world, "House", {3.5f, 0, 0}, {1, 1, 10}, Layers::House);
        Rigidbody& hero = MakeBall(world, "Hero", {0, 0, 0}, 0.5f, false, false, Layers::Player);
        hero.gameObject().AddComponent<Walker>(glm::vec3(5, 0, 0));
        StepPhysics(world, 50);
        if (c.ignoreWhileTouching) {
            // The contact already exists here, so the new rule has to reach touching pairs and not
            // just later ones.
            physics.IgnoreLayerCollision(Layers::Player, Layers::House);
            StepPhysics(world, 50);
        }
        // The wall spans x = 3 to 4. A blocked hero rests near 2.5, while a free one is at about 5
        // after one second.
        EXPECT_EQ(hero.transform().position().x > 4, c.passes);
    }
}

// The same scene stepped twice gives bit-identical positions.
// Box2D's own profiling timers are replaced by silent ones (they read the clock a few times per
// body and step): a step that moved bodies reports no time at all.
TEST(Bodies, Box2DProfileTimersAreSilent) {
    World world;
    MakeWall(world, "Wall", {3, 0, 0}, {1, 1, 4});
    Rigidbody& ball = MakeBall(world, "Ball", {0, 0, 0}, 0.5f);
    ball.SetVelocity({5, 0, 0});
    StepPhysics(world, 20);
    // Shows that the steps did real work, so the zero times below do not come from an idle world.
    EXPECT_GT(ball.transform().position().x, 1.0f);
    const b2Profile& profile = PhysicsWorld::Of(world).box2d().GetProfile();
    EXPECT_EQ(profile.step, 0.0f);
    EXPECT_EQ(profile.solve, 0.0f);
}

TEST(Bodies, Deterministic) {
    auto run = [](std::uint32_t seed) {
        World world;
        // The inner faces lie at 10 on each side, and a length of 22 makes the walls overlap at
        // the corners, leaving no gap to escape through.
        MakeWall(world, "N", {0, 0, 10.5f}, {22, 1, 1});
        MakeWall(world, "S", {0, 0, -10.5f}, {22, 1, 1});
        MakeWall(world, "E", {10.5f, 0, 0}, {1, 1, 22});
        MakeWall(world, "W", {-10.5f, 0, 0}, {1, 1, 22});
        MakeWall(world, "Pillar", {2, 0, 1}, {1.5f, 1, 1.5f}).transform().SetEulerAngles({0, 30, 0});
        std::vector<Rigidbody*> balls;
        std::uint32_t state = seed;
        auto next = [&] {
            state = state * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly, so the same seed gives the
            // same values without rounding.
            return float(state >> 8) / float(1u << 24) * 2 - 1;  // [-1, 1)
        };
        for (int i = 0; i < 30; ++i) {
            // Braces fix the order of evaluation from left to right, so x takes the earlier random
            // number whatever the compiler.
            Rigidbody& b = MakeBall(world, "B" + std::to_string(i), {next() * 8, 0, next() * 8}, 0.4f);
            b.SetVelocity({next() * 20, 0, next() * 20});
            b.gameObject().GetComponent<Collider>()->SetBounciness(0.8f);
            balls.push_back(&b);
        }
        StepPhysics(world, 300);
        std::vector<glm::vec3> positions;
        for (Rigidbody* b : balls) positions.push_back(b->transform().position());
        return positions;
    };
    const auto first = run(7), second = run(7), other = run(8);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Compared bit for bit on purpose: a tolerance would hide small differences that bounces
        // later magnify.
        EXPECT_EQ(first[i], second[i]) << "ball " << i;
        EXPECT_LT(std::abs(first[i].x), 10.0f) << "ball " << i << " left the arena";
    }
    // A different seed must change the outcome, or the equality above would prove little.
    EXPECT_NE(first, other);
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// Keeps creating a body like itself when destroyed, so the World finally deletes objects
// without callbacks; their colliders and bodies must leave the physics quietly.
class Respawner : public Component {
public:
    void OnDestroy() override {
        GameObject& o = world().CreateObject("again");
        o.AddComponent<SphereCollider>(0.5f).SetTrigger(true);
        o.AddComponent<Rigidbody>();
        // The copy carries a Respawner too, so destroying objects with callbacks would never run
        // out of new ones.
        o.AddComponent<Respawner>();
    }
};

TEST(Bodies, WorldTeardownWithoutCallbacksLeavesNothingDangling) {
    // Held by pointer so that the test can end the world itself while objects are still alive.
    auto world = std::make_unique<World>();
    MakeWall(*world, "Zone", {0, 0, 0}, {4, 1, 4}).SetTrigger(true);
    Rigidbody& body = MakeBall(*world, "Hero", {0, 0, 0}, 0.5f);
    body.gameObject().AddComponent<Respawner>();
    StepPhysics(*world, 2);
    // The ball lies inside the trigger zone, so teardown starts with a live pair that refers to
    // both colliders.
    ASSERT_EQ(world->GetSystem<PhysicsWorld>()->triggerPairCount(), 1u);
    world.reset();  // checked by the sanitizer build
}

}  // namespace
}  // namespace kestrel::test
