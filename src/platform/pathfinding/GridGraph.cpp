/*
 * Holds one walkable flag per node and derives two tables from the flags: the allowed moves and
 * the connected areas. The constructor, the scans and SetWalkable write flags and then call
 * Rebuild, which raises the version and recomputes both tables for the whole grid. The queries
 * only read these tables. Nodes are numbered row by row along x, and point lookups ignore height.
 */
#include "platform/pathfinding/GridGraph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrel {

namespace {
constexpr float kSqrt2 = 1.41421356f;
constexpr const int* kDx = GridGraph::kMoveDx;
constexpr const int* kDz = GridGraph::kMoveDz;
}  // namespace

GridGraph::GridGraph(Settings settings, ObstacleQuery blocked) : settings_(settings), blocked_(std::move(blocked)) {
    if (settings_.width <= 0 || settings_.depth <= 0 || settings_.width > 4096 || settings_.depth > 4096) {
        throw std::invalid_argument("grid graph needs 1 to 4096 nodes a side");
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(settings_.nodeSize > 0) || !std::isfinite(settings_.nodeSize)) {
        throw std::invalid_argument("grid graph needs a node size above 0");
    }
    // With 140 nodes of size 1 around 0, the corner is at -70 and the first node's centre at
    // -69.5.
    origin_ = settings_.centre - glm::vec3(settings_.width * settings_.nodeSize * 0.5f, 0,
                                           settings_.depth * settings_.nodeSize * 0.5f);
    walkable_.assign(std::size_t(nodeCount()), 1);
    area_.assign(std::size_t(nodeCount()), 0);
    moves_.assign(std::size_t(nodeCount()), 0);
    // Derives moves and areas from the all-walkable flags; without it no node would have a move.
    // The obstacle query is not asked here.
    Rebuild();
}

void GridGraph::Scan() { ScanRange(0, 0, settings_.width - 1, settings_.depth - 1); }

void GridGraph::Rescan(glm::vec3 cornerA, glm::vec3 cornerB) {
    float size = settings_.nodeSize;
    // Clamping takes a coordinate beyond an edge to the border cell, which is right only if the
    // rectangle meets the grid, hence the test before the scan. With origin -70 and size 1, v =
    // 3.2 gives cell 73.
    auto cell = [&](float v, float o, int n) { return std::clamp(int(std::floor((v - o) / size)), 0, n - 1); };
    float minX = std::min(cornerA.x, cornerB.x), maxX = std::max(cornerA.x, cornerB.x);
    float minZ = std::min(cornerA.z, cornerB.z), maxZ = std::max(cornerA.z, cornerB.z);
    // Entirely off the grid: nothing to ask about.
    if (maxX < origin_.x || maxZ < origin_.z || minX > origin_.x + settings_.width * size ||
        minZ > origin_.z + settings_.depth * size) {
        // The version stays as it was, since no flag changed.
        return;
    }
    ScanRange(cell(minX, origin_.x, settings_.width), cell(minZ, origin_.z, settings_.depth),
              cell(maxX, origin_.x, settings_.width), cell(maxZ, origin_.z, settings_.depth));
}

// Both ends of each range are included. Flags set by hand inside the range are overwritten.
void GridGraph::ScanRange(int x0, int z0, int x1, int z1) {
    float halfSize = settings_.nodeSize * settings_.collisionScale * 0.5f;
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            // Without a query every scanned node becomes walkable.
            bool blocked = blocked_ && blocked_(NodePosition(x, z), halfSize);
            walkable_[Index(x, z)] = blocked ? 0 : 1;
        }
    }
    // Once after the loops, because each call goes over the whole grid.
    Rebuild();
}

// A node outside the grid is ignored and leaves the version alone. Otherwise each call costs a
// full rebuild, even if the flag already had this value.
void GridGraph::SetWalkable(int x, int z, bool walkable) {
    if (!InBounds(x, z)) return;
    walkable_[Index(x, z)] = walkable ? 1 : 0;
    Rebuild();
}

std::uint8_t GridGraph::ComputeMoves(int x, int z) const {
    if (!walkable_[Index(x, z)]) return 0;
    std::uint8_t bits = 0;
    for (int d = 0; d < 4; ++d) {
        if (Walkable(x + kDx[d], z + kDz[d])) bits |= std::uint8_t(1u << d);
    }
    // Diagonal d passes orthogonals: +x+z -> (0, 1), -x+z -> (2, 1), -x-z -> (2, 3), +x-z -> (0, 3).
    constexpr int kPassX[4] = {0, 2, 2, 0};
    // Indexed by d - 4, giving the bits of the two orthogonal moves, which must be set before this
    // loop. For +x+z these are bits 0 and 1: if the +x node is blocked, bit 0 is clear and the
    // diagonal is refused even when its target is free.
    constexpr int kPassZ[4] = {1, 1, 3, 3};
    for (int d = 4; d < 8; ++d) {
        bool sides = (bits >> kPassX[d - 4] & 1u) && (bits >> kPassZ[d - 4] & 1u);
        if (sides && Walkable(x + kDx[d], z + kDz[d])) bits |= std::uint8_t(1u << d);
    }
    return bits;
}

void GridGraph::Rebuild() {
    ++version_;
    // All moves must be ready before the labelling below, which reads them through Neighbours.
    for (int z = 0; z < settings_.depth; ++z) {
        for (int x = 0; x < settings_.width; ++x) moves_[Index(x, z)] = ComputeMoves(x, z);
    }
    std::fill(area_.begin(), area_.end(), kNoArea);
    std::vector<int> stack;
    std::array<Neighbour, 8> next{};
    // Raised before use, so the first area is 1 and kNoArea stays reserved for blocked nodes.
    int label = kNoArea;
    // Flood fill from each walkable node without a label. Moves work in both directions, so one
    // fill reaches its whole area and later starts in it are skipped.
    for (int start = 0; start < nodeCount(); ++start) {
        if (!walkable_[start] || area_[start] != kNoArea) continue;
        area_[start] = ++label;
        stack.push_back(start);
        while (!stack.empty()) {
            int node = stack.back();
            stack.pop_back();
            int n = Neighbours(node, next);
            for (int i = 0; i < n; ++i) {
                if (area_[next[i].node] == kNoArea) {
                    // Labelled when pushed rather than when popped, so a node enters the stack
                    // only once.
                    area_[next[i].node] = label;
                    stack.push_back(next[i].node);
                }
            }
        }
    }
}

bool GridGraph::Contains(glm::vec3 p) const {
    return p.x >= origin_.x && p.z >= origin_.z && p.x <= origin_.x + settings_.width * settings_.nodeSize &&
           p.z <= origin_.z + settings_.depth * settings_.nodeSize;
}

int GridGraph::NodeAt(glm::vec3 p) const {
    if (!Contains(p)) return -1;
    // The far edge counts as inside but floors to one past the last node: with 140 nodes from -70,
    // x = 70 gives 140, which becomes 139.
    int x = std::min(int(std::floor((p.x - origin_.x) / settings_.nodeSize)), settings_.width - 1);
    int z = std::min(int(std::floor((p.z - origin_.z) / settings_.nodeSize)), settings_.depth - 1);
    return Index(std::max(x, 0), std::max(z, 0));
}

glm::vec3 GridGraph::NodePosition(int index) const { return NodePosition(XOf(index), ZOf(index)); }

glm::vec3 GridGraph::NodePosition(int x, int z) const {
    return {origin_.x + (float(x) + 0.5f) * settings_.nodeSize, settings_.centre.y,
            origin_.z + (float(z) + 0.5f) * settings_.nodeSize};
}

int GridGraph::walkableCount() const { return int(std::count(walkable_.begin(), walkable_.end(), 1)); }

// Looks outward in square rings around the cell nearest to the point, until a further ring cannot
// hold anything closer than the best found.
int GridGraph::NearestWalkable(glm::vec3 p, int area, float maxDistance) const {
    float size = settings_.nodeSize;
    int cx = std::clamp(int(std::floor((p.x - origin_.x) / size)), 0, settings_.width - 1);
    int cz = std::clamp(int(std::floor((p.z - origin_.z) / size)), 0, settings_.depth - 1);
    int best = -1;
    // The default infinity stays infinite when squared, so it sets no limit.
    float bestDist2 = maxDistance * maxDistance;
    // Enough rings to cover the whole grid from any cell in it.
    int maxRing = std::max(settings_.width, settings_.depth);
    auto consider = [&](int x, int z) {
        if (!InBounds(x, z)) return;
        int i = Index(x, z);
        if (!walkable_[i] || (area != kNoArea && area_[i] != area)) return;
        glm::vec3 c = NodePosition(x, z);
        float dx = c.x - p.x, dz = c.z - p.z;
        float d2 = dx * dx + dz * dz;
        // The strict comparison keeps the first of equally near nodes. The second part accepts a
        // node at exactly maxDistance while nothing has been found yet.
        if (d2 < bestDist2 || (best < 0 && d2 <= bestDist2)) {
            best = i;
            bestDist2 = d2;
        }
    };
    for (int r = 0; r <= maxRing; ++r) {
        // Every node of ring r is at least (r - 0.5) nodes from the point, even off the grid.
        float nearest = (float(r) - 0.5f) * size;
        // The first hit does not end the search, as a corner of one ring can be farther away than
        // a side of the next. With size 1 and a best distance of 1.2, ring 1 is still searched
        // (0.5), but ring 2 starts at 1.5 and stops the loop.
        if (nearest > 0 && nearest * nearest > bestDist2) break;
        if (r == 0) {
            consider(cx, cz);
            continue;
        }
        for (int x = cx - r; x <= cx + r; ++x) {
            consider(x, cz - r);
            consider(x, cz + r);
        }
        // The rows above already covered the corners, so the columns leave them out.
        for (int z = cz - r + 1; z <= cz + r - 1; ++z) {
            consider(cx - r, z);
            consider(cx + r, z);
        }
    }
    return best;
}

// Fills `out` from the front in move order; entries past the returned count keep their old
// contents.
int GridGraph::Neighbours(int index, std::array<Neighbour, 8>& out) const {
    int n = 0;
    std::uint8_t bits = moves_[index];
    for (int d = 0; d < 8; ++d) {
        if (!(bits >> d & 1u)) continue;
        out[n++] = {index + kDz[d] * settings_.width + kDx[d], d < 4 ? settings_.nodeSize : settings_.nodeSize * kSqrt2};
    }
    return n;
}


}  // namespace kestrel
