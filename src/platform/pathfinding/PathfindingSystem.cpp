/*
 * Queues path requests and answers them from the front, spending a node budget shared by the
 * requests handled in one call to Process. One search object serves the whole queue, and
 * searching_ names the request whose half-done state it holds, so a long search resumes next
 * frame. Whatever ends or replaces that search has to reset searching_ to 0.
 */
#include "platform/pathfinding/PathfindingSystem.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {

PathfindingSystem& PathfindingSystem::Of(World& world) {
    if (auto* system = world.GetSystem<PathfindingSystem>()) return *system;
    return world.AddSystem<PathfindingSystem>(world);
}

GridGraph& PathfindingSystem::CreateGridGraph(GridGraph::Settings settings, GridGraph::ObstacleQuery blocked) {
    graph_ = std::make_unique<GridGraph>(settings, std::move(blocked));
    // Process compares graph versions, and a new graph's version could equal the old one's; the
    // reset forces a fresh Begin.
    searching_ = 0;
    return *graph_;
}

PathRequestId PathfindingSystem::RequestPath(glm::vec3 from, glm::vec3 to, PathCallback callback, Ref<Component> owner) {
    PathRequestId id = nextId_++;
    bool hasOwner = static_cast<bool>(owner);
    queue_.push_back(Request{id, from, to, std::move(callback), std::move(owner), hasOwner, world_.time().frameCount});
    return id;
}

bool PathfindingSystem::Cancel(PathRequestId id) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Request& r) { return r.id == id; });
    if (it == queue_.end()) return false;
    if (searching_ == id) searching_ = 0;
    queue_.erase(it);
    return true;
}

bool PathfindingSystem::IsPending(PathRequestId id) const {
    return std::any_of(queue_.begin(), queue_.end(), [id](const Request& r) { return r.id == id; });
}

void PathfindingSystem::OnFrameStart(World& world) { Process(world.time().frameCount); }

void PathfindingSystem::Process(std::uint64_t frame) {
    int budget = nodeBudgetPerFrame;
    bool progressed = false;
    while (!queue_.empty() && (budget > 0 || !progressed)) {
        Request& r = queue_.front();
        if (r.frame >= frame) break;  // made this frame (and so is everything behind it)
        if (r.hasOwner && (!r.owner || r.owner->destroying())) {
            if (searching_ == r.id) searching_ = 0;
            queue_.pop_front();
            continue;
        }
        Path path;
        if (!graph_) {
            path.requestedStart = r.from;
            path.requestedEnd = r.to;
            path.error = PathError::NoGraph;
            path.errorMessage = "no grid graph to search on";
        } else {
            if (searching_ != r.id || search_.graphVersion() != graph_->version()) {
                search_.Begin(*graph_, r.from, r.to);
                searching_ = r.id;
            }
            // A step that expands nothing still costs 1, so the loop runs down. With a budget of
            // 8000, a search that takes 6000 leaves 2000 for the next.
            budget -= std::max(1, search_.Step(std::max(budget, 1)));
            progressed = true;
            // The request stays at the front with searching_ set, so the next frame steps on
            // instead of beginning again.
            if (!search_.done()) break;
            path = search_.TakeResult();
        }
        searching_ = 0;
        // r refers to the front of the queue and dangles after pop_front, hence the move first.
        PathCallback callback = std::move(r.callback);
        queue_.pop_front();  // before the callback, which may request or cancel
        if (!callback) continue;
        try {
            callback(path);
        } catch (const std::exception& e) {
            Log::Error("[ex] {0}", e.what());
        }
    }
}

}  // namespace kestrel
