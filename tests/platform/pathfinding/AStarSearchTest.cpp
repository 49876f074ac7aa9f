#include "platform/pathfinding/AStarSearch.h"

#include "GridFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {
namespace {

const float kDiagonalExtra = std::sqrt(2.0f) - 1.0f;

TEST(AStarSearch, StraightLinesKeepOnlyTheirEnds) {
    GridGraph grid(Square(20), nullptr);
    AStarSearch search;
    struct Case {
        glm::vec3 from, to;
    };
    const Case cases[] = {
        {{2.5f, 0, 3.5f}, {17.5f, 0, 3.5f}},   // along x
        {{4.5f, 0, 18.5f}, {4.5f, 0, 1.5f}},   // along -z
        {{1.5f, 0, 1.5f}, {15.5f, 0, 15.5f}},  // diagonal
        {{2.2f, 0, 3.7f}, {2.4f, 0, 3.9f}},    // within one node: the exact ends
    };
    for (const Case& c : cases) {
        Path path = search.FindPath(grid, c.from, c.to);
        ASSERT_TRUE(path.success()) << path.errorMessage;
        ASSERT_EQ(path.points.size(), 2u);
        EXPECT_EQ(path.points.front(), c.from);
        EXPECT_EQ(path.points.back(), c.to);
        EXPECT_NEAR(path.Length(), glm::distance(c.from, c.to), 1e-4f);
    }
    // Exact ends off node centres, at the grid's height.
    GridGraph high({20, 20, 1.0f, {10, 3, 10}}, nullptr);
    Path p = search.FindPath(high, {2.2f, 0, 2.9f}, {9.6f, 7, 2.1f});
    ASSERT_TRUE(p.success());
    EXPECT_EQ(p.points.front(), glm::vec3(2.2f, 3, 2.9f));
    EXPECT_EQ(p.points.back(), glm::vec3(9.6f, 3, 2.1f));
    EXPECT_EQ(p.requestedEnd, glm::vec3(9.6f, 7, 2.1f));
}

TEST(AStarSearch, GoesAroundAWallByTheShortestWay) {
    Obstacles obstacles;
    obstacles.Cells(10, 0, 10, 14);  // a wall open at the top (z 15..19)
    GridGraph grid(Square(20), obstacles.Query());
    grid.Scan();
    AStarSearch search;
    Path path = search.FindPath(grid, Cell(5, 5), Cell(15, 5));
    ASSERT_TRUE(path.success()) << path.errorMessage;
    // Up to (9, 15), across the wall's end through (10, 15), down again.
    EXPECT_NEAR(path.Length(), 2 * (10 + 4 * kDiagonalExtra) + 2, 1e-3f);
    EXPECT_GT(Clearance(path, obstacles), 0.25f);
    EXPECT_GE(path.points.size(), 4u);
    float top = 0;
    for (glm::vec3 p : path.points) top = std::max(top, p.z);
    EXPECT_FLOAT_EQ(top, 15.5f);
    // The other way round gives the same length.
    EXPECT_NEAR(search.FindPath(grid, Cell(15, 5), Cell(5, 5)).Length(), path.Length(), 1e-3f);
}

TEST(AStarSearch, NeverSqueezesBetweenTwoCornersOrClipsOne) {
    // Two walls touching only at a corner: (x <= 4, z = 5) and (x >= 5, z = 4).
    Obstacles touching;
    touching.Cells(0, 5, 4, 5);
    touching.Cells(5, 4, 9, 4);
    GridGraph sealed(Square(10), touching.Query());
    sealed.Scan();
    AStarSearch search;
    Path none = search.FindPath(sealed, Cell(2, 1), Cell(7, 8));
    EXPECT_EQ(none.error, PathError::Unreachable);
    EXPECT_TRUE(none.points.empty());

    // A lone block between diagonal neighbours: the path steps around its corner.
    Obstacles block;
    block.Cells(3, 2, 3, 2);
    GridGraph grid(Square(8), block.Query());
    grid.Scan();
    Path around = search.FindPath(grid, Cell(2, 2), Cell(4, 3));
    ASSERT_TRUE(around.success());
    EXPECT_GT(Clearance(around, block), 0.25f);
    // (2,2) -> (2,3) -> (4,3): 3, where clipping the corner of (3,2) would give 1 + sqrt 2.
    EXPECT_NEAR(around.Length(), 3.0f, 1e-4f);
    EXPECT_EQ(around.points, (std::vector<glm::vec3>{Cell(2, 2), Cell(2, 3), Cell(4, 3)}));
}

TEST(AStarSearch, FailuresSayWhy) {
    Obstacles obstacles;
    obstacles.Cells(0, 3, 3, 3);  // a ring closing the courtyard (0..2, 0..2)
    obstacles.Cells(3, 0, 3, 2);
    GridGraph grid(Square(10), obstacles.Query());
    grid.Scan();
    AStarSearch search;
    struct Case {
        glm::vec3 from, to;
        PathError error;
        const char* text;
    };
    const Case cases[] = {
        {Cell(8, 8), Cell(1, 1), PathError::Unreachable, "no way"},
        {{-0.5f, 0, 5}, Cell(8, 8), PathError::OutsideGraph, "start (-0.5, 5)"},
        {Cell(8, 8), {5, 0, 10.5f}, PathError::OutsideGraph, "end (5, 10.5)"},
    };
    for (const Case& c : cases) {
        Path path = search.FindPath(grid, c.from, c.to);
        EXPECT_EQ(path.error, c.error) << c.text;
        EXPECT_NE(path.errorMessage.find(c.text), std::string::npos) << path.errorMessage;
        EXPECT_TRUE(path.points.empty());
        EXPECT_EQ(path.expandedNodes, 0);  // decided without searching
    }

    Obstacles everything;
    everything.rects.push_back({-1, -1, 11, 11});
    GridGraph solid(Square(10), everything.Query());
    solid.Scan();
    EXPECT_EQ(search.FindPath(solid, Cell(1, 1), Cell(8, 8)).error, PathError::NoWalkableNode);
}

TEST(AStarSearch, EndsInsideObstaclesMoveToTheNearestReachableNode) {
    Obstacles obstacles;
    obstacles.Cells(4, 4, 6, 6);  // a solid block
    obstacles.Cells(0, 3, 3, 3);  // a ring closing the courtyard (0..2, 0..2)
    obstacles.Cells(3, 0, 3, 2);
    GridGraph grid(Square(10), obstacles.Query());
    grid.Scan();
    AStarSearch search;

    Path fromInside = search.FindPath(grid, Cell(5, 5), Cell(9, 5));
    ASSERT_TRUE(fromInside.success()) << fromInside.errorMessage;
    EXPECT_FLOAT_EQ(glm::distance(fromInside.points.front(), Cell(5, 5)), 2.0f);
    EXPECT_TRUE(grid.Walkable(grid.NodeAt(fromInside.points.front())));
    EXPECT_EQ(fromInside.points.back(), Cell(9, 5));
    EXPECT_EQ(fromInside.requestedStart, Cell(5, 5));

    Path toInside = search.FindPath(grid, Cell(9, 5), Cell(5, 5));
    ASSERT_TRUE(toInside.success());
    EXPECT_FLOAT_EQ(glm::distance(toInside.points.back(), Cell(5, 5)), 2.0f);
    EXPECT_EQ(toInside.requestedEnd, Cell(5, 5));
    EXPECT_GT(Clearance(toInside, obstacles), 0.25f);

    // On the ring the courtyard is nearest, but unreachable from outside: the end goes outside.
    glm::vec3 onRing{3.3f, 0, 3.3f};
    Path toRing = search.FindPath(grid, Cell(9, 9), onRing);
    ASSERT_TRUE(toRing.success()) << toRing.errorMessage;
    int end = grid.NodeAt(toRing.points.back());
    EXPECT_EQ(grid.AreaOf(end), grid.AreaOf(grid.Index(9, 9)));
    EXPECT_LT(glm::distance(toRing.points.back(), onRing), 1.25f);
    EXPECT_GT(Clearance(toRing, obstacles), 0.25f);
}

TEST(AStarSearch, SlicedSearchGivesTheSamePathAsOneGo) {
    Obstacles obstacles;
    for (int i = 0; i < 5; ++i) obstacles.Cells(4 + 7 * i, i % 2 ? 5 : 0, 5 + 7 * i, i % 2 ? 39 : 34);  // a zigzag of walls
    GridGraph grid(Square(40), obstacles.Query());
    grid.Scan();
    AStarSearch search;
    Path whole = search.FindPath(grid, Cell(1, 1), Cell(38, 38));
    ASSERT_TRUE(whole.success());

    search.Begin(grid, Cell(1, 1), Cell(38, 38));
    int slices = 0, expanded = 0;
    while (!search.done()) {
        int n = search.Step(25);
        EXPECT_LE(n, 25);
        expanded += n;
        ++slices;
    }
    Path sliced = search.TakeResult();
    EXPECT_GT(slices, 10);
    EXPECT_EQ(expanded, whole.expandedNodes);
    EXPECT_EQ(sliced.points, whole.points);
    EXPECT_GT(Clearance(whole, obstacles), 0.25f);
    // Five walls to pass, each up and back down: much longer than the straight line.
    EXPECT_GT(whole.Length(), 150.0f);
}

}  // namespace
}  // namespace kestrel::test
