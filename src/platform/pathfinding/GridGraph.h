#pragma once
// A walkable grid on the ground plane (x, z): width x depth square nodes of nodeSize,
// centred on a point. A node is walkable unless the obstacle query says its cell is
// blocked; the game answers the query with a physics overlap against its obstacle layers.
// Moves go to the 8 neighbours; a diagonal move needs both orthogonal neighbours it passes
// walkable, so paths never cut a corner of an obstacle.
//
// Until Scan() every node is walkable. Scan and Rescan also label connected areas, so a
// search between two areas fails at once.
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace kestrel {

class GridGraph {
public:
    // True when an obstacle overlaps the axis-aligned box of `halfSize` around `centre`.
    using ObstacleQuery = std::function<bool(glm::vec3 centre, float halfSize)>;

    struct Settings {
        int width = 140;
        int depth = 140;
        float nodeSize = 1;
        glm::vec3 centre{0, 0, 0};
        // The box asked about is nodeSize * collisionScale wide (below 1 lets a node
        // that an obstacle only grazes stay walkable).
        float collisionScale = 1;
    };

    static constexpr int kNoArea = 0;

    // Throws std::invalid_argument for a non-positive size or a grid over 4096 nodes a side.
    GridGraph(Settings settings, ObstacleQuery blocked);

    const Settings& settings() const { return settings_; }
    int width() const { return settings_.width; }
    int depth() const { return settings_.depth; }
    int nodeCount() const { return settings_.width * settings_.depth; }
    float nodeSize() const { return settings_.nodeSize; }
    // Changes on every scan, rescan or SetWalkable; searches in progress restart on a change.
    std::uint64_t version() const { return version_; }

    void SetObstacleQuery(ObstacleQuery blocked) { blocked_ = std::move(blocked); }
    // Asks the obstacle query about every node.
    void Scan();
    // Asks it again about the nodes whose cells overlap the ground rectangle spanned by two
    // corners (heights ignored); for an obstacle that appeared, moved or went.
    void Rescan(glm::vec3 cornerA, glm::vec3 cornerB);
    // Marks one node by hand (scripted gates, tests).
    void SetWalkable(int x, int z, bool walkable);

    int Index(int x, int z) const { return z * settings_.width + x; }
    int XOf(int index) const { return index % settings_.width; }
    int ZOf(int index) const { return index / settings_.width; }
    bool InBounds(int x, int z) const { return x >= 0 && z >= 0 && x < settings_.width && z < settings_.depth; }

    // The ground rectangle covered by the grid (edges included).
    bool Contains(glm::vec3 point) const;
    // The node whose cell holds the point, or -1 outside the grid.
    int NodeAt(glm::vec3 point) const;
    glm::vec3 NodePosition(int index) const;
    glm::vec3 NodePosition(int x, int z) const;

    bool Walkable(int index) const { return walkable_[index] != 0; }
    bool Walkable(int x, int z) const { return InBounds(x, z) && walkable_[Index(x, z)] != 0; }
    int walkableCount() const;
    // Connected area of a walkable node (kNoArea for a blocked one).
    int AreaOf(int index) const { return area_[index]; }

    // The walkable node nearest to the point (ground distance to its centre; the first found
    // of equals), optionally only in one area and within a distance; -1 when there is none.
    int NearestWalkable(glm::vec3 point, int area = kNoArea,
                        float maxDistance = std::numeric_limits<float>::infinity()) const;

    // Moves 0..3 are +x, +z, -x, -z; 4..7 the diagonals +x+z, -x+z, -x-z, +x-z.
    static constexpr int kMoveDx[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    static constexpr int kMoveDz[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    // Bit d set: move d from this node is allowed (both ends walkable, no corner cut).
    std::uint8_t Moves(int index) const { return moves_[index]; }

    struct Neighbour {
        int node;
        float cost;
    };
    // The nodes one move away from a walkable node; returns how many were written.
    int Neighbours(int index, std::array<Neighbour, 8>& out) const;
    // Ground distance estimate for 8-neighbour moves (exact on an empty grid).
    float Octile(int from, int to) const {
        return OctileCells(XOf(from) - XOf(to), ZOf(from) - ZOf(to), settings_.nodeSize);
    }
    static float OctileCells(int dx, int dz, float nodeSize) {
        float ax = float(dx < 0 ? -dx : dx), az = float(dz < 0 ? -dz : dz);
        return nodeSize * (ax > az ? ax + kOctileExtra * az : az + kOctileExtra * ax);
    }
    static constexpr float kOctileExtra = 0.41421356f;  // sqrt 2 - 1

private:
    void ScanRange(int x0, int z0, int x1, int z1);
    void Rebuild();  // moves and areas, after any change
    std::uint8_t ComputeMoves(int x, int z) const;

    Settings settings_;
    ObstacleQuery blocked_;
    glm::vec3 origin_;  // corner of node (0, 0)
    std::vector<std::uint8_t> walkable_;
    std::vector<std::uint8_t> moves_;
    std::vector<int> area_;
    std::uint64_t version_ = 1;
};

}  // namespace kestrel
