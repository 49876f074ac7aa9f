#pragma once
// The result of a path search: ground points from start to end (at the grid's height),
// or an error. A successful path has at least two points; start and end are the requested
// points when their nodes are walkable, else the nearest walkable nodes' centres.
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace kestrel {

enum class PathError {
    None,
    OutsideGraph,    // start or end lies outside the grid
    NoWalkableNode,  // no walkable node to start or end on
    Unreachable,     // no way from the start to the end
    NoGraph,         // nothing to search on
};

struct Path {
    std::vector<glm::vec3> points;
    PathError error = PathError::None;
    std::string errorMessage;
    glm::vec3 requestedStart{0, 0, 0};
    glm::vec3 requestedEnd{0, 0, 0};
    int expandedNodes = 0;

    bool success() const { return error == PathError::None; }
    float Length() const;
};

}  // namespace kestrel
