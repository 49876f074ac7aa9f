/*
 * Checks the start positions that heroes get on the content's map. The fixture builds that map
 * into a world, finds its start points and creates a path grid over the same solids. Battle() then
 * reseeds, shuffles and draws 15 points, passing each through OpenGroundNear as it goes. The first
 * test holds 60 such draws against the border, the scenery and the grid; the second drops
 * colliders on a point to see where it is moved.
 */
#include "arena/ArenaPathGrid.h"
#include "battle/GameSceneBuilder.h"
#include "battle/GameSceneMap.h"
#include "battle/HeroesSpawner.h"
#include "battle/PlayerPostions.h"
#include "foundation/ContentFiles.h"
#include "foundation/LayerNames.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <set>
#include <utility>

namespace kestrel::test {
namespace {

// Used both to create the grid and to test clearance, so the two agree on what blocks a hero.
int Solids() {
    return Layers::Mask({LayerNames::STATIC_OBJECT, LayerNames::HOUSE});
}

// The sphere's centre sits at height radius, so it rests on the ground plane y = 0; the height of
// p is ignored.
bool Clear(World& world, glm::vec3 p, float radius) {
    return Physics::OverlapSphere(world, {p.x, radius, p.z}, radius, Solids(), false).empty();
}

// The content's map, its start points as the master hands them out for a battle of 15.
class ContentSpawnPoints : public ::testing::Test {
protected:
    // The map is built first because the start points are looked up in the finished scene. If the
    // lookup fails, the assertion leaves SetUp and the test body does not run.
    void SetUp() override {
        map = GameSceneMap::Load(ContentFiles::ResolveDir());
        GameSceneBuilder::BuildMap(world.scenes().activeScene(), map);
        points = world.FindObjectOfType<PlayerPostions>();
        ASSERT_NE(points, nullptr);
        grid = &ArenaPathGrid::Create(world, ArenaPathGrid::kBattleNodes, Solids());
    }
    std::vector<glm::vec3> Battle(std::uint64_t seed) {
        Util::SetSeed(world, seed);
        // The points object is shared by the battles of one test, so its index goes back to 0
        // before each draw.
        points->index = 0;
        points->Shuffer();
        std::vector<glm::vec3> out;
        for (int i = 0; i < 15; ++i) out.push_back(HeroesSpawner::OpenGroundNear(world, points->GetNext()));
        return out;
    }
    GameSceneMap map;
    World world;
    PlayerPostions* points = nullptr;
    GridGraph* grid = nullptr;
};

TEST_F(ContentSpawnPoints, EveryStartIsOpenInsideTheBorderAndReachableFromTheCentre) {
    // The walkable area holding the map's centre is the one the battle is fought in.
    const int centreNode = grid->NearestWalkable({0.5f, 0, 0.5f});
    // A negative node means none was found, and the area lookup below needs a real one.
    ASSERT_GE(centreNode, 0);
    const int playable = grid->AreaOf(centreNode);
    // Inside the border walls' inner faces, with room for a hero.
    const float innerX = map.width / 2 - GameSceneBuilder::kWallThickness - HeroesSpawner::kSpawnClearance;
    const float innerZ = map.depth / 2 - GameSceneBuilder::kWallThickness - HeroesSpawner::kSpawnClearance;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        std::vector<glm::vec3> starts = Battle(seed);
        // Keyed on exact x and z, so two heroes on one spot collapse into a single entry and the
        // size check after the loop fails.
        std::set<std::pair<float, float>> distinct;
        for (glm::vec3 p : starts) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " start " << p.x << "," << p.z);
            EXPECT_LE(std::abs(p.x), innerX);
            EXPECT_LE(std::abs(p.z), innerZ);
            EXPECT_TRUE(Clear(world, p, HeroesSpawner::kSpawnClearance));
            const int node = grid->NodeAt(p);
            ASSERT_GE(node, 0);
            EXPECT_TRUE(grid->Walkable(node));
            // Walkable alone is not enough: an enclosed pocket is walkable too, but lies in
            // another area than the centre.
            EXPECT_EQ(grid->AreaOf(node), playable);
            distinct.insert({p.x, p.z});
        }
        EXPECT_EQ(distinct.size(), starts.size()) << "seed " << seed << ": two heroes share a start";
    }
}

TEST_F(ContentSpawnPoints, AStartPointCoveredByScenerySlidesToTheNearestOpenGround) {
    LogCapture log;
    const glm::vec3 open = points->playerPositions.front();
    EXPECT_EQ(HeroesSpawner::OpenGroundNear(world, open), open);
    EXPECT_EQ(log.Count(LogLevel::Warning, "lies in scenery"), 0u);

    // A crate of 3 x 3 dropped on the point: the nearest clear spot is a ring or two away.
    GameObject& crate = world.CreateObject("Crate");
    crate.layer = Layers::StaticObject;
    crate.transform().SetPosition(open);
    crate.AddComponent<BoxCollider>(glm::vec3(3, 2, 3), glm::vec3(0, 1, 0));
    // Stepped before the query, so that it runs against a world that has taken up the crate.
    world.Step(0.02f);
    glm::vec3 moved = HeroesSpawner::OpenGroundNear(world, open);
    EXPECT_TRUE(Clear(world, moved, HeroesSpawner::kSpawnClearance));
    // The crate reaches 1.5 from its middle to each side, and the hero's clearance comes on top;
    // 1e-3 allows for rounding.
    EXPECT_GE(glm::distance(moved, open), 1.5f + HeroesSpawner::kSpawnClearance - 1e-3f);
    EXPECT_LE(glm::distance(moved, open), 3.0f + 1e-3f);
    EXPECT_TRUE(log.Contains("lies in scenery"));

    // Inside a building's middle nothing is free within reach: the point stays, and says so.
    const auto& b = map.buildings.front();
    GameObject& block = world.CreateObject("Block");
    block.layer = Layers::StaticObject;
    block.transform().SetPosition({b.x, 0, b.z});
    // Covers 15 units to each side of the building's middle.
    block.AddComponent<BoxCollider>(glm::vec3(30, 4, 30), glm::vec3(0, 2, 0));
    world.Step(0.02f);
    EXPECT_EQ(HeroesSpawner::OpenGroundNear(world, {b.x, 0, b.z}), glm::vec3(b.x, 0, b.z));
    EXPECT_TRUE(log.Contains("No open ground near the start point"));
}

}  // namespace
}  // namespace kestrel::test
