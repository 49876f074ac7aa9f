/*
 * Passes one request at a time to the world's PathfindingSystem; current_ holds its id, or 0 when
 * idle.
 */
#include "platform/pathfinding/PathAgent.h"

#include "platform/core/World.h"

namespace kestrel {

PathRequestId PathAgent::StartPath(glm::vec3 from, glm::vec3 to) {
    CancelCurrent();
    current_ = PathfindingSystem::Of(world()).RequestPath(
        from, to,
        [this](const Path& path) {
            current_ = 0;  // first: a handler may start the next path
            pathCompleted.Invoke(path);
        },
        ref());
    return current_;
}

bool PathAgent::CancelCurrent() {
    if (current_ == 0) return false;
    PathRequestId id = current_;
    // Cleared before the system is looked up, so the agent ends up idle even without one.
    current_ = 0;
    auto* system = world().GetSystem<PathfindingSystem>();
    return system && system->Cancel(id);
}

}  // namespace kestrel
