#include "arena/LoadMaps.h"

#include "foundation/LayerNames.h"
#include "platform/base/Log.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace kestrel {

bool LoadMaps::SceneExists(const std::string& sceneName) const {
    return std::find(scenes.begin(), scenes.end(), sceneName) != scenes.end();
}

void LoadMaps::LoadLevel(const std::string& sceneName, bool) {
    if (pending_.count(sceneName)) return;
    pending_.insert(sceneName);
    StartRoutine(LoadRoutine(sceneName));
}

Routine LoadMaps::LoadRoutine(std::string sceneName) {
    co_await EndOfFrame{};
    SceneManager& manager = world().scenes();
    if (manager.GetSceneByName(sceneName)) {
        pending_.erase(sceneName);
        co_return;
    }
    if (!manager.LoadScene(sceneName, LoadSceneMode::Additive)) {
        Log::Error("Map scene {0} could not be loaded", sceneName);
        pending_.erase(sceneName);
        co_return;
    }
    co_await Until([&manager, &sceneName] { return manager.GetSceneByName(sceneName) != nullptr; });
    co_await EndOfFrame{};
    pending_.erase(sceneName);
}

void LoadMaps::StopLoadMap() {
    PathfindingSystem& paths = PathfindingSystem::Of(world());
    GridGraph::Settings settings;
    settings.width = kGridNodes;
    settings.depth = kGridNodes;
    settings.nodeSize = 1;
    const int mask = Layers::Mask({LayerNames::STATIC_OBJECT});
    World* w = &world();
    GridGraph& grid = paths.CreateGridGraph(settings, [w, mask](glm::vec3 centre, float halfSize) {
        return !PhysicsWorld::Of(*w)
                    .OverlapBox(centre, glm::vec3(halfSize, 1.0f, halfSize), glm::quat(1, 0, 0, 0), mask, false)
                    .empty();
    });
    grid.Scan();
}

}  // namespace kestrel
