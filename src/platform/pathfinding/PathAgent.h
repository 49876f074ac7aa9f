#pragma once
// A walker's handle on the world's path finding: one request at a time, answered through
// `pathCompleted` (a path or an error) on a later frame. Starting a new path cancels the
// one still running; destroying the agent drops its request.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/pathfinding/Path.h"
#include "platform/pathfinding/PathfindingSystem.h"

#include <glm/vec3.hpp>

namespace kestrel {

class PathAgent : public Component {
public:
    Event<const Path&> pathCompleted;

    PathRequestId StartPath(glm::vec3 from, glm::vec3 to);
    // False when nothing was running.
    bool CancelCurrent();
    bool IsDone() const { return current_ == 0; }
    PathRequestId currentRequest() const { return current_; }

    void OnDestroy() override { CancelCurrent(); }

private:
    PathRequestId current_ = 0;
};

}  // namespace kestrel
