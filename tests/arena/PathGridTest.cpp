/*
 * Places box colliders on named layers and checks which nodes of the arena's path grid they block.
 * One test uses the battle grid, which is built once and rescanned on later calls; the other
 * creates a grid with a size and layer mask of its own.
 */
#include "arena/ArenaPathGrid.h"
#include "foundation/LayerNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel::test {
namespace {

// The box is 2 units wide and centred on the given point: at 10.5 it covers 9.5 to 11.5, so the
// node at its centre is well inside it.
GameObject& Block(World& world, const std::string& layer, glm::vec3 at, bool trigger = false) {
    GameObject& object = world.CreateObject(layer);
    object.layer = Layers::NameToLayer(layer);
    object.transform().SetPosition(at);
    object.AddComponent<BoxCollider>(glm::vec3(2, 2, 2)).SetTrigger(trigger);
    return object;
}

TEST(ArenaPathGrid, SceneryAndHousesBlockTheBattleGridAndARescanSeesMovedScenery) {
    World world;
    GameObject& wall = Block(world, LayerNames::STATIC_OBJECT, {10.5f, 0, 10.5f});
    Block(world, LayerNames::HOUSE, {-20.5f, 0, 5.5f});
    Block(world, LayerNames::STATIC_OBJECT, {30.5f, 0, -30.5f}, true);  // a trigger does not block
    GridGraph& grid = ArenaPathGrid::BuildOrRescan(world);
    EXPECT_EQ(PathfindingSystem::Of(world).graph(), &grid);
    EXPECT_EQ(grid.width(), ArenaPathGrid::kBattleNodes);
    EXPECT_FALSE(grid.Walkable(grid.NodeAt({10.5f, 0, 10.5f})));
    EXPECT_FALSE(grid.Walkable(grid.NodeAt({-20.5f, 0, 5.5f})));
    EXPECT_TRUE(grid.Walkable(grid.NodeAt({30.5f, 0, -30.5f})));
    EXPECT_TRUE(grid.Walkable(grid.NodeAt({0.5f, 0, 0.5f})));

    // Moving the wall does not update the grid by itself; the next BuildOrRescan call does. The
    // same address must come back, since the grid reference taken earlier is still used below.
    wall.transform().SetPosition({0.5f, 0, 0.5f});
    EXPECT_EQ(&ArenaPathGrid::BuildOrRescan(world), &grid) << "the second load rescans the same grid";
    EXPECT_TRUE(grid.Walkable(grid.NodeAt({10.5f, 0, 10.5f})));
    EXPECT_FALSE(grid.Walkable(grid.NodeAt({0.5f, 0, 0.5f})));
}

TEST(ArenaPathGrid, AGridOfOtherLayersIgnoresTheRest) {
    World world;
    Block(world, LayerNames::STATIC_OBJECT, {3.5f, 0, 3.5f});
    // The house is a solid box like the other one, so its node can stay walkable only because the
    // mask leaves out its layer.
    Block(world, LayerNames::HOUSE, {-3.5f, 0, -3.5f});
    GridGraph& grid = ArenaPathGrid::Create(world, 20, Layers::Mask({LayerNames::STATIC_OBJECT}));
    EXPECT_EQ(grid.width(), 20);
    EXPECT_FALSE(grid.Walkable(grid.NodeAt({3.5f, 0, 3.5f})));
    EXPECT_TRUE(grid.Walkable(grid.NodeAt({-3.5f, 0, -3.5f}))) << "houses are not in this grid's mask";
}

}  // namespace
}  // namespace kestrel::test
