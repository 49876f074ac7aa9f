#include "platform/pathfinding/GridGraph.h"

#include "GridFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace kestrel::test {
namespace {

TEST(GridGraph, BattleGridIsCentredAndCoversItsRectangle) {
    GridGraph grid({140, 140, 1.0f, {0, 0, 0}}, nullptr);
    EXPECT_EQ(grid.nodeCount(), 140 * 140);
    EXPECT_EQ(grid.NodePosition(0, 0), glm::vec3(-69.5f, 0, -69.5f));
    EXPECT_EQ(grid.NodePosition(139, 139), glm::vec3(69.5f, 0, 69.5f));

    struct Case {
        glm::vec3 point;
        int x, z;  // -1: outside
    };
    const Case cases[] = {
        {{0.2f, 0, 0.2f}, 70, 70},     {{-0.2f, 0, -0.2f}, 69, 69}, {{-70, 0, -70}, 0, 0},
        {{70, 0, 70}, 139, 139},       {{69.99f, 3, -69.99f}, 139, 0},  // heights do not matter
        {{70.01f, 0, 0}, -1, -1},      {{0, 0, -70.5f}, -1, -1},
    };
    for (const Case& c : cases) {
        int node = grid.NodeAt(c.point);
        if (c.x < 0) {
            EXPECT_EQ(node, -1) << c.point.x << "," << c.point.z;
            EXPECT_FALSE(grid.Contains(c.point));
        } else {
            EXPECT_EQ(node, grid.Index(c.x, c.z)) << c.point.x << "," << c.point.z;
        }
    }

    GridGraph wide({150, 150, 1.0f, {10, 2, -5}}, nullptr);
    EXPECT_EQ(wide.NodePosition(0, 0), glm::vec3(-64.5f, 2, -79.5f));
    EXPECT_EQ(wide.NodeAt({10.5f, 0, -4.5f}), wide.Index(75, 75));

    EXPECT_THROW(GridGraph({0, 10, 1.0f, {}}, nullptr), std::invalid_argument);
    EXPECT_THROW(GridGraph({10, 10, 0.0f, {}}, nullptr), std::invalid_argument);
}

TEST(GridGraph, ScanAsksAboutEveryNodeCellAndRescanOnlyTheRegion) {
    Obstacles obstacles;
    obstacles.Cells(3, 3, 4, 5);  // a 2 x 3 building
    GridGraph grid(Square(10), obstacles.Query());
    EXPECT_EQ(grid.walkableCount(), 100);  // not scanned yet
    std::uint64_t v0 = grid.version();
    grid.Scan();
    EXPECT_EQ(obstacles.queries, 100);
    EXPECT_GT(grid.version(), v0);
    EXPECT_EQ(grid.walkableCount(), 94);
    EXPECT_FALSE(grid.Walkable(3, 3));
    EXPECT_FALSE(grid.Walkable(4, 5));
    EXPECT_TRUE(grid.Walkable(5, 5));
    EXPECT_TRUE(grid.Walkable(2, 4));

    // A box that only grazes a cell blocks it at full size, not when the test box is smaller.
    Obstacles graze;
    graze.rects.push_back({4.9f, 0, 6, 1});  // 0.1 into cell (4, 0)
    GridGraph full(Square(10), graze.Query());
    full.Scan();
    EXPECT_FALSE(full.Walkable(4, 0));
    GridGraph::Settings narrow = Square(10);
    narrow.collisionScale = 0.5f;
    GridGraph small(narrow, graze.Query());
    small.Scan();
    EXPECT_TRUE(small.Walkable(4, 0));
    EXPECT_FALSE(small.Walkable(5, 0));

    // A new obstacle, and the old one gone: only the rescanned region changes.
    obstacles.rects = {{7, 7, 8, 8}, {0, 0, 1, 1}};
    obstacles.queries = 0;
    std::uint64_t v1 = grid.version();
    grid.Rescan({8.5f, 0, 8.5f}, {6.2f, 5, 6.2f});  // corners in any order: cells 6..8
    EXPECT_EQ(obstacles.queries, 9);
    EXPECT_GT(grid.version(), v1);
    EXPECT_FALSE(grid.Walkable(7, 7));
    EXPECT_TRUE(grid.Walkable(0, 0));   // outside the region: not asked again
    EXPECT_FALSE(grid.Walkable(3, 3));  // likewise
    grid.Rescan({2, 0, 2}, {6, 0, 6});
    EXPECT_TRUE(grid.Walkable(3, 3));
    obstacles.queries = 0;
    grid.Rescan({-50, 0, -50}, {-20, 0, -20});  // entirely off the grid
    EXPECT_EQ(obstacles.queries, 0);
}

TEST(GridGraph, DiagonalMovesNeedBothSidesOpen) {
    GridGraph grid(Square(5), nullptr);
    auto neighbours = [&](int x, int z) {
        std::array<GridGraph::Neighbour, 8> out{};
        int n = grid.Neighbours(grid.Index(x, z), out);
        std::set<std::pair<int, int>> cells;
        for (int i = 0; i < n; ++i) cells.insert({grid.XOf(out[i].node), grid.ZOf(out[i].node)});
        return cells;
    };
    EXPECT_EQ(neighbours(2, 2).size(), 8u);
    EXPECT_EQ(neighbours(0, 0), (std::set<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 1}}));

    grid.SetWalkable(3, 2, false);  // east of the centre
    auto around = neighbours(2, 2);
    EXPECT_EQ(around.count({3, 2}), 0u);
    EXPECT_EQ(around.count({3, 3}), 0u);  // would cut the corner of (3, 2)
    EXPECT_EQ(around.count({3, 1}), 0u);
    EXPECT_EQ(around.count({1, 3}), 1u);
    EXPECT_EQ(around.size(), 5u);

    std::array<GridGraph::Neighbour, 8> out{};
    int n = grid.Neighbours(grid.Index(2, 2), out);
    for (int i = 0; i < n; ++i) {
        bool diagonal = grid.XOf(out[i].node) != 2 && grid.ZOf(out[i].node) != 2;
        EXPECT_FLOAT_EQ(out[i].cost, diagonal ? std::sqrt(2.0f) : 1.0f);
    }
}

TEST(GridGraph, NearestWalkableNodeAndAreas) {
    Obstacles obstacles;
    obstacles.Cells(4, 4, 6, 6);  // a solid 3 x 3 block
    // A closed ring around a courtyard of cells (0..2, 0..2) in the corner.
    obstacles.Cells(0, 3, 3, 3);
    obstacles.Cells(3, 0, 3, 2);
    GridGraph grid(Square(10), obstacles.Query());
    grid.Scan();

    EXPECT_EQ(grid.NearestWalkable(Cell(8, 8)), grid.Index(8, 8));
    // The block's centre is two nodes from its nearest walkable neighbours; the first of equals wins.
    int n = grid.NearestWalkable(Cell(5, 5));
    ASSERT_GE(n, 0);
    EXPECT_FLOAT_EQ(glm::distance(grid.NodePosition(n), Cell(5, 5)), 2.0f);
    EXPECT_EQ(n, grid.NearestWalkable(Cell(5, 5)));
    EXPECT_EQ(grid.NearestWalkable(Cell(5, 5), GridGraph::kNoArea, 1.5f), -1);
    // Off the grid: the nearest node along the edge.
    EXPECT_EQ(grid.NearestWalkable({12.2f, 0, 8.4f}), grid.Index(9, 8));

    int outside = grid.AreaOf(grid.Index(9, 9));
    int courtyard = grid.AreaOf(grid.Index(1, 1));
    EXPECT_NE(outside, GridGraph::kNoArea);
    EXPECT_NE(courtyard, GridGraph::kNoArea);
    EXPECT_NE(outside, courtyard);
    EXPECT_EQ(grid.AreaOf(grid.Index(3, 3)), GridGraph::kNoArea);
    // From the ring's corner, the courtyard is nearer; restricted to the outside it is not chosen.
    glm::vec3 onRing{3.3f, 0, 3.3f};
    EXPECT_EQ(grid.AreaOf(grid.NearestWalkable(onRing)), courtyard);
    EXPECT_EQ(grid.AreaOf(grid.NearestWalkable(onRing, outside)), outside);

    // Opening the ring joins the areas.
    grid.SetWalkable(3, 1, true);
    EXPECT_EQ(grid.AreaOf(grid.Index(1, 1)), grid.AreaOf(grid.Index(9, 9)));
}

}  // namespace
}  // namespace kestrel::test
