#pragma once
// The world's path finding: one grid graph and a queue of path requests.
//
// Requests are answered asynchronously: never in the frame they were made, at the start
// of a later frame (OnFrameStart), in the order made, within a budget of expanded nodes per
// frame so long searches spread over several frames. A cancelled request's callback is
// never called; a request made for an owner component is dropped silently once the owner is
// destroyed. A search whose grid changes (scan, rescan) before it finishes starts again on
// the new grid. An exception from a callback is logged and the queue goes on.
#include "platform/core/Component.h"
#include "platform/core/IWorldSystem.h"
#include "platform/core/Ref.h"
#include "platform/pathfinding/AStarSearch.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/Path.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace kestrel {

class World;

using PathRequestId = std::uint64_t;  // 0 is never handed out
using PathCallback = std::function<void(const Path&)>;

class PathfindingSystem : public IWorldSystem {
public:
    explicit PathfindingSystem(World& world) : world_(world) {}
    // The world's system, added on first use.
    static PathfindingSystem& Of(World& world);

    // Replaces the graph (not scanned yet: call Scan on it). Running searches restart on it.
    GridGraph& CreateGridGraph(GridGraph::Settings settings, GridGraph::ObstacleQuery blocked);
    GridGraph* graph() { return graph_.get(); }
    const GridGraph* graph() const { return graph_.get(); }

    // Nodes expanded per frame over all requests (at least one request makes progress).
    // About half a millisecond on the battle grid; the longest battle-grid searches expand
    // 5000 to 7000 nodes, so they finish within a frame or two.
    int nodeBudgetPerFrame = 8000;

    PathRequestId RequestPath(glm::vec3 from, glm::vec3 to, PathCallback callback, Ref<Component> owner = {});
    // False when the request is not pending (unknown, answered, cancelled or dropped).
    bool Cancel(PathRequestId id);
    bool IsPending(PathRequestId id) const;
    std::size_t pendingCount() const { return queue_.size(); }

    void OnFrameStart(World& world) override;
    // Answers requests made before `frame`; what OnFrameStart runs.
    void Process(std::uint64_t frame);

private:
    struct Request {
        PathRequestId id;
        glm::vec3 from;
        glm::vec3 to;
        PathCallback callback;
        Ref<Component> owner;
        bool hasOwner;
        std::uint64_t frame;
    };

    World& world_;
    std::unique_ptr<GridGraph> graph_;
    std::deque<Request> queue_;
    AStarSearch search_;
    PathRequestId searching_ = 0;  // the request search_ works on, if any
    PathRequestId nextId_ = 1;
};

}  // namespace kestrel
