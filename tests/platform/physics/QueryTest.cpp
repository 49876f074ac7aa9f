/*
 * Exercises spatial queries (overlaps, ray casts, circle casts) against small physics worlds,
 * including layer masks, triggers and changes made by code between queries. Shapes are judged as
 * seen from above: x and z decide a hit, height does not. The table-driven tests loop over named
 * cases, and NamesOf turns found colliders into object names, so a failure can be read against the
 * map. Tests on the fixture start from a map built afresh by SetUp, while the others build their
 * own worlds. Where a test alternates a change, a query and a step, that order is the thing being
 * tested.
 */
#include "PhysicsTestKit.h"

#include "platform/base/Log.h"
#include "platform/core/Layers.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {
namespace {

using Names = std::vector<std::string>;

// A small map, created in this order:
//   P  player circle r 0.5 at the origin (dynamic body, layer Player)
//   W  wall 1 x 4 centred at (3, 0), face at x = 2.5 (StaticObject)
//   I  item trigger circle r 0.5 at (0, 3) (ItemOnMap)
//   H  house box 2 x 0.5 at (-3, 0) turned 45 degrees: its long side runs along (1, -1) (House)
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Expected name lists are compared as ordered vectors, in the order P, W, I, H. Reordering
        // these creations can therefore break cases whose geometry is unchanged.
        MakeBall(world, "P", {0, 0, 0}, 0.5f, false, false, Layers::Player);
        MakeWall(world, "W", {3, 0, 0}, {1, 1, 4}, Layers::StaticObject);
        GameObject& item = MakeObject(world, "I", {0, 0, 3}, Layers::ItemOnMap);
        item.AddComponent<SphereCollider>(0.5f).SetTrigger(true);
        BoxCollider& house = MakeWall(world, "H", {-3, 0, 0}, {2, 1, 0.5f}, Layers::House);
        // The turn comes after the collider was added, and no step follows in SetUp, so the first
        // query of a test must already see the rotation.
        house.transform().SetEulerAngles({0, 45, 0});
    }
    PhysicsWorld& physics() { return PhysicsWorld::Of(world); }

    World world;
};

TEST_F(QueryTest, OverlapSphere) {
    struct Case {
        const char* name;
        glm::vec3 center;
        float radius;
        int mask;
        bool triggers;
        Names expected;
    };
    // The wall cases bracket its face at x = 2.5: a circle of radius 0.5 ends at 2.45 from centre
    // 1.95 and at 2.55 from 2.05. The house cases probe 0.6 off its centre on both axes, about
    // 0.85 away. That is inside the half length of 1 along the long side, but well past the half
    // width of 0.25 across it.
    const int all = PhysicsWorld::AllLayers;
    const std::vector<Case> cases{
        {"everything near", {0, 0, 0}, 4, all, true, {"P", "W", "I", "H"}},
        {"masked to players and items",
         {0, 0, 0},
         4,
         Layers::Mask({"Player", "ItemOnMap"}),
         true,
         {"P", "I"}},
        {"triggers left out", {0, 0, 0}, 4, all, false, {"P", "W", "H"}},
        {"height ignored", {0, 50, 0}, 0.1f, all, true, {"P"}},
        {"just short of the wall face", {1.95f, 0, 0}, 0.5f, all, true, {}},
        {"just over the wall face", {2.05f, 0, 0}, 0.5f, all, true, {"W"}},
        {"inside the turned house, along its length", {-2.4f, 0, -0.6f}, 0.05f, all, true, {"H"}},
        {"beside the turned house, across its length", {-2.4f, 0, 0.6f}, 0.05f, all, true, {}},
        {"nothing there", {20, 0, 20}, 3, all, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison includes order and duplicates, so a collider reported twice fails as well
        // as a missing one.
        EXPECT_EQ(NamesOf(physics().OverlapSphere(c.center, c.radius, c.mask, c.triggers)), c.expected);
    }
}

TEST_F(QueryTest, OverlapBox) {
    struct Case {
        const char* name;
        // half holds half extents, so 0.4 in x covers 0.8 in total.
        glm::vec3 center, half;
        float yaw;
        int mask;
        Names expected;
    };
    // The last two cases share one box and differ only in yaw. Unturned it covers x from 1.3 to
    // 2.3 and fits between the player's edge at 0.5 and the wall's face at 2.5. Turned by 90
    // degrees, its half length of 2 lies along x and covers -0.2 to 3.8, touching both.
    const int all = PhysicsWorld::AllLayers;
    const std::vector<Case> cases{
        {"long along z reaches player and item", {0, 0, 1.5f}, {0.4f, 1, 2}, 0, all, {"P", "I"}},
        {"same, items only", {0, 0, 1.5f}, {0.4f, 1, 2}, 0, Layers::Mask({"ItemOnMap"}), {"I"}},
        {"narrow between player and wall", {1.8f, 0, 0}, {0.5f, 1, 2}, 0, all, {}},
        {"turned a quarter it spans both", {1.8f, 0, 0}, {0.5f, 1, 2}, 90, all, {"P", "W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases give the yaw in degrees for readability, while glm::angleAxis takes radians.
        const glm::quat rotation = glm::angleAxis(glm::radians(c.yaw), glm::vec3(0, 1, 0));
        EXPECT_EQ(NamesOf(physics().OverlapBox(c.center, c.half, rotation, c.mask)), c.expected);
    }
}

TEST_F(QueryTest, Raycast) {
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float maxDistance;
        int mask;
        bool triggers;
        const char* hit;  // null: no hit
        // Read only when a hit is expected; the cases without one leave these empty.
        glm::vec3 point, normal;
        float distance;
    };
    // Several cases start at the origin, inside the player, and expect the next collider: a shape
    // that contains the start is not reported. The slanted ray is flattened first, so it reaches
    // the wall after 2.5 along the ground and its hit point keeps the starting height of 2. A ray
    // going straight up has no ground direction left and must hit nothing.
    const int all = PhysicsWorld::AllLayers;
    const std::vector<Case> cases{
        {"closest first", {-1, 0, 0}, {1, 0, 0}, 100, all, true, "P", {-0.5f, 0, 0}, {-1, 0, 0}, 0.5f},
        {"masked past the player",
         {-1, 0, 0},
         {1, 0, 0},
         100,
         Layers::Mask({"StaticObject"}),
         true,
         "W",
         {2.5f, 0, 0},
         {-1, 0, 0},
         3.5f},
        {"starting inside the player",
         {0, 0, 0},
         {1, 0, 0},
         100,
         all,
         true,
         "W",
         {2.5f, 0, 0},
         {-1, 0, 0},
         2.5f},
        {"slanted upwards, measured on the ground",
         {0, 2, 0},
         {1, 5, 0},
         100,
         all,
         true,
         "W",
         {2.5f, 2, 0},
         {-1, 0, 0},
         2.5f},
        {"hits a trigger", {0, 0, 0}, {0, 0, 1}, 10, all, true, "I", {0, 0, 2.5f}, {0, 0, -1}, 2.5f},
        {"skips triggers", {0, 0, 0}, {0, 0, 1}, 10, all, false, nullptr, {}, {}, 0},
        {"too short", {0, 0, 0}, {1, 0, 0}, 2, all, true, nullptr, {}, {}, 0},
        {"straight up", {0, 0, 0}, {0, 1, 0}, 100, all, true, nullptr, {}, {}, 0},
        {"from the far side", {10, 1, 0}, {-1, 0, 0}, 100, all, true, "W", {3.5f, 1, 0}, {1, 0, 0}, 6.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = physics().Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
        // Leaves before the checks below, which read through the optional.
        if (!c.hit) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        // ASSERT rather than EXPECT, because going on with an empty optional would be undefined
        // behaviour.
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->gameObject().name, c.hit);
        // The distance between the two points covers all three components, so the height of the
        // hit point is checked too.
        EXPECT_NEAR(glm::distance(hit->point, c.point), 0, 1e-3f);
        EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0, 1e-3f);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    }
}

TEST_F(QueryTest, RaycastAllIsNearestFirstAndOncePerCollider) {
    // The ray runs along z = 0 and enters the player at x = -0.5 and the wall at x = 2.5, hence
    // 9.5 and 12.5 from the start at -10.
    const auto hits = physics().RaycastAll({-10, 0, 0}, {1, 0, 0}, 100);
    Names names;
    for (const auto& h : hits) names.push_back(h.collider->gameObject().name);
    EXPECT_EQ(names, (Names{"H", "P", "W"}));
    // Must stop the test on a wrong count, since the next lines index into the hits.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[1].distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 12.5f, 1e-3f);
    // The item lies on z = 3 with radius 0.5, far off this ray, so masking down to its layer
    // leaves nothing.
    EXPECT_TRUE(physics().RaycastAll({-10, 0, 0}, {1, 0, 0}, 100, Layers::Mask({"ItemOnMap"})).empty());
}

TEST_F(QueryTest, SphereCastStopsWhereTheCircleTouches) {
    // A circle passing z = 1.5 misses the player (which would need |dz| < 1) and meets the wall.
    auto hit = physics().SphereCast({-1, 0, 1.5f}, 0.5f, {1, 0, 0}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->gameObject().name, "W");
    EXPECT_NEAR(hit->distance, 3.0f, 0.02f);  // centre stops at x = 2.0
    // The reported point lies on the wall's surface, one radius ahead of where the centre stops.
    EXPECT_NEAR(hit->point.x, 2.5f, 0.02f);
    EXPECT_NEAR(hit->point.z, 1.5f, 0.02f);
    EXPECT_NEAR(glm::distance(hit->normal, glm::vec3(-1, 0, 0)), 0, 1e-3f);

    // Closer in, the player is met first; a thin ray along the same line would miss it.
    hit = physics().SphereCast({-3, 0, 0.8f}, 0.5f, {1, 0, 0}, 20, Layers::Mask({"Player", "StaticObject"}));
    // The offset of 0.8 is less than the two radii together (1.0) but more than the player's own
    // 0.5, which is why the circle hits and the ray below does not. The mask leaves out the house,
    // which the circle already touches at its start.
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->gameObject().name, "P");
    EXPECT_FALSE(physics().Raycast({-3, 0, 0.8f}, {1, 0, 0}, 20, Layers::Mask({"Player"})).has_value());
}

// Queries see code's moves at once with autoSyncTransforms, or only after a step without.
TEST_F(QueryTest, QueriesFollowMovedColliders) {
    for (bool autoSync : {true, false}) {
        SCOPED_TRACE(autoSync ? "auto sync" : "no auto sync");
        // A world of its own, because the fixture's player would also be found at the origin.
        World w;
        PhysicsWorld& p = PhysicsWorld::Of(w);
        p.autoSyncTransforms = autoSync;
        BoxCollider& wall = MakeWall(w, "W", {0, 0, 0}, {1, 1, 1});
        EXPECT_EQ(NamesOf(p.OverlapSphere({0, 0, 0}, 0.1f)), Names{"W"});  // new colliders: at once
        wall.transform().SetPosition({10, 0, 0});
        // Without auto sync the wall is still held at its old place here, so the new place looks
        // empty until the step.
        EXPECT_EQ(NamesOf(p.OverlapSphere({10, 0, 0}, 0.1f)), autoSync ? Names{"W"} : Names{});
        StepPhysics(w);
        EXPECT_EQ(NamesOf(p.OverlapSphere({10, 0, 0}, 0.1f)), Names{"W"});
        EXPECT_EQ(NamesOf(p.OverlapSphere({0, 0, 0}, 0.1f)), Names{});
        // Shape fields are picked up either way.
        wall.SetSize({6, 1, 1});
        // Six wide around x = 10, the wall ends at 13; before the resize it ended at 10.5 and the
        // probe at 12.8 would miss it.
        EXPECT_EQ(NamesOf(p.OverlapSphere({12.8f, 0, 0}, 0.1f)), Names{"W"});
    }
}

// Queries between steps skip the sync when nothing changed, so each kind of change made between
// two queries must still be seen by the second: a moved ancestor, a reparenting, a body moved by
// code, a child of a body moved, a resized shape.
TEST(Queries, EveryChangeBetweenTwoQueriesIsSeen) {
    World world;
    PhysicsWorld& p = PhysicsWorld::Of(world);
    GameObject& base = MakeObject(world, "Base", {0, 0, 0});
    GameObject& other = MakeObject(world, "Other", {20, 0, 0});
    BoxCollider& wall = MakeWall(world, "W", {0, 0, 0}, {1, 1, 1});
    wall.transform().SetParent(&base.transform());
    Rigidbody& ball = MakeBall(world, "Ball", {0, 0, 10}, 0.5f);
    GameObject& rider = MakeObject(world, "Rider", {0, 0, 10});
    rider.transform().SetParent(&ball.transform());
    // The rider has a collider but no Rigidbody of its own, so it has to follow the ball through
    // the parent link.
    rider.AddComponent<SphereCollider>(0.2f).SetTrigger(true);
    StepPhysics(world);
    // Each call is a fresh query with a tiny probe, so it answers which colliders cover that point
    // at this moment.
    auto at = [&](glm::vec3 point) { return NamesOf(p.OverlapSphere(point, 0.05f)); };

    EXPECT_EQ(at({0, 0, 0}), Names{"W"});
    EXPECT_EQ(at({0, 0, 0}), Names{"W"});  // nothing changed: the same answer
    // Only the parent is written; the wall's own local position stays as it was.
    base.transform().SetPosition({5, 0, 0});
    EXPECT_EQ(at({0, 0, 0}), Names{});
    EXPECT_EQ(at({5, 0, 0}), Names{"W"});
    wall.transform().SetParent(&other.transform(), false);  // local (0, 0, 0) under (20, 0, 0)
    EXPECT_EQ(at({5, 0, 0}), Names{});
    EXPECT_EQ(at({20, 0, 0}), Names{"W"});
    // The wall now spans x from 17.5 to 22.5, where it used to end at 20.5.
    wall.SetSize({5, 1, 1});
    EXPECT_EQ(at({22, 0, 0}), Names{"W"});

    EXPECT_EQ(at({0, 0, 10}), (Names{"Ball", "Rider"}));
    // Local z = 3 under the ball at z = 10 puts the rider at 13, clear of the ball's edge at 10.5.
    rider.transform().SetLocalPosition({0, 0, 3});
    EXPECT_EQ(at({0, 0, 10}), Names{"Ball"});
    EXPECT_EQ(at({0, 0, 13}), Names{"Rider"});
    // Moving the body must carry the rider along with its local offset, to (-10, 0, 3).
    ball.transform().SetPosition({-10, 0, 0});
    EXPECT_EQ(at({-10, 0, 0}), Names{"Ball"});
    EXPECT_EQ(at({-10, 0, 3}), Names{"Rider"});
    EXPECT_EQ(at({0, 0, 13}), Names{});
}

// A shape change picked up between steps is built in the body's frame as code left it.
TEST(Queries, ShapeChangeOnAMovedBodyWithoutAutoSync) {
    World world;
    PhysicsWorld& p = PhysicsWorld::Of(world);
    p.autoSyncTransforms = false;
    Rigidbody& ball = MakeBall(world, "Ball", {0, 0, 0}, 0.5f);
    StepPhysics(world);
    ball.transform().SetPosition({10, 0, 0});
    ball.gameObject().GetComponent<SphereCollider>()->SetRadius(1);
    // Passes only if both changes are seen: radius 1 at x = 10 reaches 11, while the old radius of
    // 0.5 would end at 10.5 and the old place is far off.
    EXPECT_EQ(NamesOf(p.OverlapSphere({10.9f, 0, 0}, 0.01f)), Names{"Ball"});
    StepPhysics(world);
    EXPECT_EQ(NamesOf(p.OverlapSphere({10.9f, 0, 0}, 0.01f)), Names{"Ball"});
    // The step must not put the body back where it was before code moved it.
    EXPECT_EQ(NamesOf(p.OverlapSphere({0, 0, 0}, 0.01f)), Names{});
}

// A query for some layers looks only at those layers' colliders: its answer must be the
// all-layers answer filtered by layer, whatever changed since the last one (a layer written, a
// shape rebuilt, a collider added or disabled), with or without a step in between.
TEST(Queries, MaskedAnswersAreTheFilteredWholeAnswer) {
    World world;
    PhysicsWorld& p = PhysicsWorld::Of(world);
    const std::vector<int> layers{Layers::Player, Layers::ItemOnMap, Layers::House, Layers::StaticObject};
    std::vector<GameObject*> objects;
    for (int i = 0; i < 24; ++i) {
        // Six columns by four rows, 1.5 apart; for example i = 7 lands at (1.5, 0, 1.5).
        const glm::vec3 at(float(i % 6) * 1.5f, 0, float(i / 6) * 1.5f);
        const std::string name = "C" + std::to_string(i);
        // Layers repeat every four objects and shapes every three, so both balls and walls occur
        // on each layer.
        const int layer = layers[i % layers.size()];
        if (i % 3 == 0) {
            // Of the balls, 0, 6, 12 and 18 are kinematic, and 0 and 12 are triggers as well.
            objects.push_back(&MakeBall(world, name, at, 0.6f, i % 2 == 0, i % 4 == 0, layer).gameObject());
        } else {
            objects.push_back(&MakeWall(world, name, at, {1.2f, 1, 0.8f}, layer).gameObject());
        }
    }
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int q = 0; q < 16; ++q) {
            // Query boxes are 2.8 wide and 2.2 apart, so neighbours overlap and together they
            // cover the whole grid.
            const glm::vec3 center(float(q % 4) * 2.2f, 0, float(q / 4) * 2.2f);
            const std::vector<Collider*> all = p.OverlapBox(center, glm::vec3(1.4f));
            for (int mask : {Layers::ToMask(Layers::Player), Layers::Mask({"ItemOnMap", "House"})}) {
                std::vector<Collider*> filtered;
                // Filtering keeps the order of the whole answer, so the masked query must match in
                // order as well as in content.
                for (Collider* c : all) {
                    if (Layers::InMask(c->gameObject().layer, mask)) filtered.push_back(c);
                }
                // The identity rotation is the default orientation spelled out, needed only to
                // reach the mask argument.
                EXPECT_EQ(NamesOf(p.OverlapBox(center, glm::vec3(1.4f), glm::quat(1, 0, 0, 0), mask)),
                          NamesOf(filtered))
                    << "query " << q << " mask " << mask;
            }
        }
    };
    check("at the start");
    StepPhysics(world);
    check("after a step");
    // Object 1 moves from the second mask to the first, while object 5 changes from ItemOnMap to
    // House and stays within the second.
    objects[1]->layer = Layers::Player;  // written between two queries, no step
    objects[5]->layer = Layers::House;
    check("after layer writes");
    objects[3]->GetComponent<SphereCollider>()->SetRadius(1.5f);  // its fixture is rebuilt
    check("after a rebuilt shape");
    // Lands on the same spot as object 14, so the new collider shares its query boxes with older
    // ones.
    MakeBall(world, "Late", {3, 0, 3}, 0.7f, true, false, Layers::Player);
    objects[7]->GetComponent<Collider>()->SetEnabled(false);
    check("after an added and a disabled collider");
    StepPhysics(world, 3);
    check("after more steps");
}

TEST_F(QueryTest, DisabledAndDestroyedCollidersAreNotFound) {
    Collider* wall = world.Find("W")->GetComponent<Collider>();
    wall->SetEnabled(false);
    EXPECT_EQ(NamesOf(physics().OverlapSphere({3, 0, 0}, 0.1f)), Names{});
    wall->SetEnabled(true);
    EXPECT_EQ(NamesOf(physics().OverlapSphere({3, 0, 0}, 0.1f)), Names{"W"});
    // No step follows, so the destroyed wall must be gone from the very next query. The wall
    // pointer is not used after this.
    world.Destroy(wall->gameObject());
    EXPECT_EQ(NamesOf(physics().OverlapSphere({3, 0, 0}, 0.1f)), Names{});
}

// Shapes as seen from above, with the Transform's scale and rotation.
TEST(ColliderShapes, SeenFromAbove) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> build;
        // The two points sit close to either side of an edge where possible, so a wrong size, axis
        // or scale flips one of them.
        glm::vec3 inside, outside;  // probe points relative to the object at (0, 0, 0)
    };
    const std::vector<Case> cases{
        {"upright capsule is a circle",
         [](GameObject& o) { o.AddComponent<CapsuleCollider>(0.5f, 2.0f, 1); },
         {0.45f, 0, 0},
         {0, 0, 0.6f}},
        {"capsule lying along z is a stadium",
         [](GameObject& o) { o.AddComponent<CapsuleCollider>(0.5f, 4.0f, 2); },
         {0.3f, 0, 1.8f},
         {0.6f, 0, 0}},
        {"capsule lying along x, turned a quarter, runs along z",
         [](GameObject& o) {
             // The height of 4 includes the round ends, so the capsule reaches 2 from its centre,
             // and the quarter turn moves that reach from x to z.
             o.AddComponent<CapsuleCollider>(0.5f, 4.0f, 0);
             o.transform().SetEulerAngles({0, 90, 0});
         },
         {0, 0, -1.9f},
         {1.5f, 0, 0}},
        {"sphere radius grows with the largest scale",
         [](GameObject& o) {
             o.AddComponent<SphereCollider>(0.5f);
             // Only the height is scaled, yet the radius seen from above becomes 0.5 * 4 = 2,
             // between the probes at 1.9 and 2.1.
             o.transform().SetLocalScale({1, 4, 1});
         },
         {1.9f, 0, 0},
         {2.1f, 0, 0}},
        {"box size and centre scale",
         [](GameObject& o) {
             // The scale applies to the centre offset as well: the centre moves to x = 2 and the
             // half width becomes 1, so the box covers 1 to 3.
             o.AddComponent<BoxCollider>(glm::vec3(1, 1, 1), glm::vec3(1, 0, 0));
             o.transform().SetLocalScale({2, 1, 1});
         },
         {2.9f, 0, 0},
         {0.9f, 0, 0}},
        {"sphere on a scaled parent",
         [](GameObject& o) {
             GameObject& child = o.world().CreateObject("child");
             child.transform().SetParent(&o.transform(), false);
             child.transform().SetLocalPosition({1, 0, 0});
             child.AddComponent<SphereCollider>(0.5f);
             // Scaling the parent moves the child's centre to x = 3 and grows its radius to 1.5,
             // giving 1.5 to 4.5.
             o.transform().SetLocalScale({3, 3, 3});
         },
         {4.4f, 0, 0},
         {1.4f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        GameObject& o = world.CreateObject("shape");
        c.build(o);
        PhysicsWorld& p = PhysicsWorld::Of(world);
        // Counts instead of names, since in one case the collider sits on a child with a different
        // name.
        EXPECT_EQ(p.OverlapSphere(c.inside, 0.01f).size(), 1u);
        EXPECT_EQ(p.OverlapSphere(c.outside, 0.01f).size(), 0u);
    }
}

TEST(ColliderShapes, BoundsFollowTheTransform) {
    World world;
    BoxCollider& box = MakeWall(world, "B", {3, 1, 0}, {2, 1, 4});
    box.transform().SetEulerAngles({0, 90, 0});
    const ColliderBounds b = box.bounds();
    EXPECT_NEAR(glm::distance(b.center, glm::vec3(3, 1, 0)), 0, 1e-4f);
    // Extents are half sizes along the world axes. The quarter turn swaps x and z, so size (2, 1,
    // 4) gives (2, 0.5, 1).
    EXPECT_NEAR(glm::distance(b.extents, glm::vec3(2, 0.5f, 1)), 0, 1e-4f);
}

TEST(PhysicsFacade, QueriesTheWorldItIsGiven) {
    // The same probes run against both worlds, so the empty answers come from the world passed in
    // and not from badly placed probes.
    World world, empty;
    MakeWall(world, "W", {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(Physics::OverlapSphere(empty, {0, 0, 0}, 1).empty()) << "another world's wall is not there";
    EXPECT_FALSE(Physics::Raycast(empty, {-5, 0, 0}, {1, 0, 0}).has_value());
    EXPECT_EQ(NamesOf(Physics::OverlapSphere(world, {0, 0, 0}, 1)), Names{"W"});
    ASSERT_TRUE(Physics::Raycast(world, {-5, 0, 0}, {1, 0, 0}).has_value());
}

}  // namespace
}  // namespace kestrel::test
