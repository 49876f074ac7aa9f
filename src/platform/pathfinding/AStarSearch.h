#pragma once
// A* over a GridGraph with the octile estimate and a decrease-key heap. A search may run
// in slices (Begin, then Step with a node budget until done) so long searches spread over
// frames; FindPath runs one to the end. The search keeps its tables between searches so
// repeated searches on one grid allocate nothing.
//
// Ends: a start or end outside the grid is an error; one on a blocked node moves to the
// nearest walkable node (for the end, the nearest one the start can reach). A walkable end
// in an area the start cannot reach is Unreachable without searching.
// Points on one straight line are merged, so a path's points are its corners.
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/NodeHeap.h"
#include "platform/pathfinding/Path.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class AStarSearch {
public:
    // The graph must outlive the search (or the next Begin).
    void Begin(const GridGraph& graph, glm::vec3 from, glm::vec3 to);
    // Expands at most `budget` nodes; returns how many it expanded.
    int Step(int budget);
    bool done() const { return done_; }
    // The finished path; the search is idle afterwards.
    Path TakeResult();

    Path FindPath(const GridGraph& graph, glm::vec3 from, glm::vec3 to);

    // The graph version the running search started on.
    std::uint64_t graphVersion() const { return version_; }

private:
    void Fail(PathError error, std::string message);
    void Build();

    const GridGraph* graph_ = nullptr;
    std::uint64_t version_ = 0;
    // One record per node, together so a neighbour costs one cache line.
    struct NodeRecord {
        float g;
        int parent;
        std::uint32_t seen;    // == stamp_: g and parent hold this search's values
        std::uint32_t closed;  // == stamp_: expanded in this search
    };
    std::vector<NodeRecord> nodes_;
    std::uint32_t stamp_ = 0;
    NodeHeap open_;
    int start_ = -1;
    int goal_ = -1;
    glm::vec3 startPoint_{0, 0, 0};
    glm::vec3 endPoint_{0, 0, 0};
    Path result_;
    bool done_ = true;
};

}  // namespace kestrel
