/*
 * Builds the path-finding grid by asking the physics world whether scenery overlaps a node, and
 * refreshes the grid on later calls. BuildWhenLoaded defers the work to OnLoadingCompleted of a
 * root GameManager; BuildOrRescan then chooses by whether the world's PathfindingSystem already
 * has a graph.
 */
#include "arena/ArenaPathGrid.h"

#include "battle/GameManager.h"
#include "foundation/LayerNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/PhysicsWorld.h"

#include <glm/gtc/quaternion.hpp>

namespace kestrel {

GridGraph& ArenaPathGrid::Create(World& world, int nodes, int layerMask) {
    GridGraph::Settings settings;
    settings.width = nodes;
    settings.depth = nodes;
    settings.nodeSize = 1;
    World* w = &world;
    GridGraph& grid = PathfindingSystem::Of(world).CreateGridGraph(
        settings, [w, layerMask](glm::vec3 centre, float halfSize) {
            // True means blocked, so a node is free only when the overlap list is empty.
            return !PhysicsWorld::Of(*w)
                        .OverlapBox(centre, glm::vec3(halfSize, 1.0f, halfSize), glm::quat(1, 0, 0, 0),
                                    layerMask, false)
                        .empty();
        });
    grid.Scan();
    return grid;
}

GridGraph& ArenaPathGrid::BuildOrRescan(World& world) {
    if (GridGraph* grid = PathfindingSystem::Of(world).graph()) {
        // Half the grid's side in world units: 140 nodes of size 1 give 70, so the rescan runs
        // from centre - 70 to centre + 70 in x and z.
        const float half = grid->width() * grid->nodeSize() * 0.5f;
        grid->Rescan(grid->settings().centre - glm::vec3(half, 0, half),
                     grid->settings().centre + glm::vec3(half, 0, half));
        return *grid;
    }
    return Create(world, kBattleNodes, Layers::Mask({LayerNames::STATIC_OBJECT, LayerNames::HOUSE}));
}

void ArenaPathGrid::BuildWhenLoaded(Scene& scene) {
    World* world = &scene.world();
    for (GameObject* object : scene.GetRootGameObjects()) {
        if (auto* conductor = object->GetComponent<GameManager>()) {
            conductor->OnLoadingCompleted.Add([world] { BuildOrRescan(*world); });
        }
    }
}

}  // namespace kestrel
