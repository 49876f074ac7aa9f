/*
 * Sums the distances between consecutive points; fewer than two points give 0.
 */
#include "platform/pathfinding/Path.h"

#include <glm/geometric.hpp>

namespace kestrel {

float Path::Length() const {
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += glm::distance(points[i - 1], points[i]);
    return total;
}

}  // namespace kestrel
