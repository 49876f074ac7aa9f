/*
 * Runs one A* search at a time over a GridGraph. Begin settles both end nodes and rejects requests
 * that cannot succeed, Step pops the cheapest node from the heap and improves its neighbours, and
 * Build follows the parent links back from the goal. Fail and Build both set done_, after which
 * TakeResult hands out the path. The node records outlive a search: a stamp tells this search's
 * values from old ones, so the table needs no clearing in between.
 */
#include "platform/pathfinding/AStarSearch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrel {

namespace {

std::string Where(glm::vec3 p) { return fmt::format("({0}, {1})", p.x, p.z); }

// Drops points that continue the previous segment's direction.
void MergeStraightRuns(std::vector<glm::vec3>& points) {
    if (points.size() < 3) return;
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    out.push_back(points[0]);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        // `a` is the last point kept, not the previous point, so the incoming direction spans the
        // whole run so far. For (0,0), (1,0), (2,0), (2,1) the second point is dropped, then (2,0)
        // is judged from (0,0) and kept as a corner.
        glm::vec3 a = out.back(), b = points[i], c = points[i + 1];
        float ux = b.x - a.x, uz = b.z - a.z, vx = c.x - b.x, vz = c.z - b.z;
        float cross = ux * vz - uz * vx;
        float dot = ux * vx + uz * vz;
        // The product of both lengths, which turns the cross product test into one on the sine of
        // the angle, whatever the segment lengths. The dot test keeps exact reversals, whose cross
        // product is 0 too.
        float scale = std::sqrt((ux * ux + uz * uz) * (vx * vx + vz * vz));
        if (dot > 0 && std::abs(cross) <= 1e-4f * scale) continue;
        out.push_back(b);
    }
    out.push_back(points.back());
    points = std::move(out);
}

}  // namespace

void AStarSearch::Begin(const GridGraph& graph, glm::vec3 from, glm::vec3 to) {
    graph_ = &graph;
    version_ = graph.version();
    result_ = Path{};
    result_.requestedStart = from;
    result_.requestedEnd = to;
    done_ = false;
    // The stamp invalidates old node records but not the heap, so entries of an unfinished earlier
    // search must go here.
    open_.Clear();

    float y = graph.settings().centre.y;
    if (!graph.Contains(from)) return Fail(PathError::OutsideGraph, "start " + Where(from) + " is outside the grid");
    if (!graph.Contains(to)) return Fail(PathError::OutsideGraph, "end " + Where(to) + " is outside the grid");

    start_ = graph.NodeAt(from);
    startPoint_ = {from.x, y, from.z};
    if (!graph.Walkable(start_)) {
        // The start is settled first and from any area; the end then has to follow the start's
        // area.
        start_ = graph.NearestWalkable(from);
        if (start_ < 0) return Fail(PathError::NoWalkableNode, "no walkable node near the start " + Where(from));
        startPoint_ = graph.NodePosition(start_);
    }
    int area = graph.AreaOf(start_);
    goal_ = graph.NodeAt(to);
    endPoint_ = {to.x, y, to.z};
    if (!graph.Walkable(goal_)) {
        // Limited to the start's area, so a replacement end is one the start can reach.
        goal_ = graph.NearestWalkable(to, area);
        if (goal_ < 0) return Fail(PathError::NoWalkableNode, "no walkable node near the end " + Where(to));
        endPoint_ = graph.NodePosition(goal_);
    } else if (graph.AreaOf(goal_) != area) {
        return Fail(PathError::Unreachable, "no way from " + Where(from) + " to " + Where(to));
    }
    // Both ends in one node give a two-point path. Build does not read nodes_ in this case, so the
    // table need not be sized yet.
    if (start_ == goal_) return Build();

    std::size_t n = std::size_t(graph.nodeCount());
    // Two grids with equal node counts can share the table, since the stamp already separates
    // their searches. Fresh records hold stamp 0, which no running search uses because stamp_ is
    // raised to at least 1 below.
    if (nodes_.size() != n) {
        nodes_.assign(n, NodeRecord{0, -1, 0, 0});
        open_.Reset(int(n));
        stamp_ = 0;
    }
    if (++stamp_ == 0) {  // wrapped: old stamps could match again
        std::fill(nodes_.begin(), nodes_.end(), NodeRecord{0, -1, 0, 0});
        stamp_ = 1;
    }
    // Parent -1 ends the walk in Build. With g = 0, the start's f is just its estimate h.
    nodes_[start_] = NodeRecord{0, -1, stamp_, 0};
    float h = graph.Octile(start_, goal_);
    open_.PushOrDecrease(start_, h, h);
}

// Can be called repeatedly; the heap and records carry the state between slices. It reads the
// graph's moves as they stand and does not compare versions; graphVersion() lets a caller do that
// between slices.
int AStarSearch::Step(int budget) {
    if (done_) return 0;
    const GridGraph& graph = *graph_;
    const int width = graph.width();
    const float size = graph.nodeSize();
    int offset[8];
    float cost[8];
    for (int d = 0; d < 8; ++d) {
        // Index steps in the row-major grid: at width 140, +x+z is 141. They need no bounds check,
        // because a move bit is set only when the target is inside the grid.
        offset[d] = GridGraph::kMoveDz[d] * width + GridGraph::kMoveDx[d];
        cost[d] = d < 4 ? size : size * 1.41421356f;
    }
    const int goalX = graph.XOf(goal_), goalZ = graph.ZOf(goal_);
    int expanded = 0;
    while (expanded < budget) {
        // Everything reachable was expanded without meeting the goal. Begin's area check catches
        // this early, so it takes a change of the grid between slices to get here.
        if (open_.empty()) {
            Fail(PathError::Unreachable, "no way from " + Where(result_.requestedStart) + " to " + Where(result_.requestedEnd));
            break;
        }
        int node = open_.PopMin();
        nodes_[node].closed = stamp_;
        ++expanded;
        ++result_.expandedNodes;
        // Tested when the goal is popped, not when it is first seen: a cheaper route to it could
        // still be waiting in the heap until then.
        if (node == goal_) {
            Build();
            break;
        }
        const int x = node % width, z = node / width;
        const float base = nodes_[node].g;
        const std::uint8_t moves = graph.Moves(node);
        for (int d = 0; d < 8; ++d) {
            if (!(moves >> d & 1u)) continue;
            int m = node + offset[d];
            NodeRecord& r = nodes_[m];
            if (r.closed == stamp_) continue;
            float g = base + cost[d];
            // The stamp is checked first because g means nothing if an older search wrote it. With
            // node size 1, a node reached at g = 2 by two straight moves is taken over by a
            // diagonal move at 1.414, and its heap key is lowered.
            if (r.seen == stamp_ && g >= r.g) continue;
            r.seen = stamp_;
            r.g = g;
            r.parent = node;
            float h = GridGraph::OctileCells(x + GridGraph::kMoveDx[d] - goalX, z + GridGraph::kMoveDz[d] - goalZ, size);
            open_.PushOrDecrease(m, g + h, h);
        }
    }
    return expanded;
}

// Leaves the requested ends and the expanded count in the result, but drops the points so that a
// failed path has none.
void AStarSearch::Fail(PathError error, std::string message) {
    result_.error = error;
    result_.errorMessage = std::move(message);
    result_.points.clear();
    open_.Clear();
    done_ = true;
}

void AStarSearch::Build() {
    std::vector<glm::vec3>& points = result_.points;
    points.clear();
    if (start_ == goal_) {
        points = {startPoint_, endPoint_};
    } else {
        for (int node = goal_; node >= 0; node = nodes_[node].parent) points.push_back(graph_->NodePosition(node));
        std::reverse(points.begin(), points.end());
        // The end nodes' centres give way to the exact end points before merging, so corners are
        // judged on the line really walked. The two nodes differ here, so front and back are
        // separate entries.
        points.front() = startPoint_;
        points.back() = endPoint_;
        MergeStraightRuns(points);
    }
    open_.Clear();
    done_ = true;
}

// Meant for a finished search: before that, the result has no points yet and no error either.
// Dropping graph_ is harmless because done_ makes Step return at once until the next Begin.
Path AStarSearch::TakeResult() {
    Path out = std::move(result_);
    result_ = Path{};
    graph_ = nullptr;
    done_ = true;
    return out;
}

Path AStarSearch::FindPath(const GridGraph& graph, glm::vec3 from, glm::vec3 to) {
    // Begin may already finish the search, by an error or with both ends in one node; then Step
    // does not run at all.
    Begin(graph, from, to);
    while (!done_) Step(std::numeric_limits<int>::max());
    return TakeResult();
}

}  // namespace kestrel
