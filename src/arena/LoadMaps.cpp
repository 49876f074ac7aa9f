/*
 * Loads extra map scenes one routine per name, with pending_ holding the names still under way.
 * Once they are in, StopLoadMap builds the path grid.
 */
#include "arena/LoadMaps.h"

#include "arena/ArenaPathGrid.h"

#include "foundation/LayerNames.h"
#include "platform/base/Log.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {

bool LoadMaps::SceneExists(const std::string& sceneName) const {
    return std::find(scenes.begin(), scenes.end(), sceneName) != scenes.end();
}

void LoadMaps::LoadLevel(const std::string& sceneName, bool) {
    // The name is recorded before the routine starts, so a second request in the same frame is
    // dropped.
    if (pending_.count(sceneName)) return;
    pending_.insert(sceneName);
    StartRoutine(LoadRoutine(sceneName));
}

// The name is taken by value because the coroutine outlives the caller's string. Each exit erases
// it from pending_, or IsLoadMapComplete would stay false.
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
    ArenaPathGrid::Create(world(), kGridNodes, Layers::Mask({LayerNames::STATIC_OBJECT}));
}

}  // namespace kestrel
