#pragma once
// Obstacle layouts for path-finding tests: axis-aligned rectangles on the ground.
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/Path.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kestrel::test {

struct Rect {
    float minX, minZ, maxX, maxZ;
};

// Answers the grid's query like a box overlap would (touching is not overlapping).
struct Obstacles {
    std::vector<Rect> rects;
    int queries = 0;

    GridGraph::ObstacleQuery Query() {
        return [this](glm::vec3 c, float h) {
            ++queries;
            for (const Rect& r : rects) {
                if (c.x + h > r.minX && c.x - h < r.maxX && c.z + h > r.minZ && c.z - h < r.maxZ) return true;
            }
            return false;
        };
    }
    // Cells [x0, x1] x [z0, z1] of a grid whose node (0, 0) has its corner at the origin.
    void Cells(int x0, int z0, int x1, int z1) { rects.push_back({float(x0), float(z0), float(x1 + 1), float(z1 + 1)}); }
};

// A size x size grid of unit nodes with its corner at the origin: node (i, j) is centred
// on (i + 0.5, j + 0.5).
inline GridGraph::Settings Square(int size) {
    GridGraph::Settings s;
    s.width = size;
    s.depth = size;
    s.nodeSize = 1;
    s.centre = {size * 0.5f, 0, size * 0.5f};
    return s;
}

inline glm::vec3 Cell(int x, int z) { return {x + 0.5f, 0, z + 0.5f}; }

// Ground distance from a segment to a rectangle (0 when they meet).
inline float SegmentToRect(glm::vec3 a, glm::vec3 b, const Rect& r) {
    float best = 1e30f;
    const int steps = 400;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / steps;
        float x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
        float dx = std::max({r.minX - x, 0.0f, x - r.maxX});
        float dz = std::max({r.minZ - z, 0.0f, z - r.maxZ});
        best = std::min(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
}

// Smallest gap between the path and any obstacle; 0 means it touches or cuts one.
inline float Clearance(const Path& path, const Obstacles& obstacles) {
    float best = 1e30f;
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        for (const Rect& r : obstacles.rects) best = std::min(best, SegmentToRect(path.points[i - 1], path.points[i], r));
    }
    return best;
}

}  // namespace kestrel::test
