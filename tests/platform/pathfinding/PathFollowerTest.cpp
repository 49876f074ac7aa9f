/*
 * Moves a follower along short hand-made paths and compares its position, segment and remaining
 * distance with values worked out by geometry. Most tests share an L of two 10-unit legs, so
 * distances up to 10 lie on the first leg and the rest on the second. The last test covers paths
 * too short to follow.
 */
#include "platform/pathfinding/PathFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {
namespace {

// 10 along x, then 10 along z.
PathFollower LShape() {
    PathFollower f;
    f.SetPath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    return f;
}

void ExpectAt(const PathFollower& f, glm::vec3 p, const char* what) {
    EXPECT_NEAR(f.position().x, p.x, 1e-3f) << what;
    EXPECT_NEAR(f.position().y, p.y, 1e-3f) << what;
    EXPECT_NEAR(f.position().z, p.z, 1e-3f) << what;
}

TEST(PathFollower, DistancesAlongAnLShapedPath) {
    PathFollower f = LShape();
    ASSERT_TRUE(f.valid());
    EXPECT_FLOAT_EQ(f.totalLength(), 20);
    EXPECT_FLOAT_EQ(f.remainingDistance(), 20);
    ExpectAt(f, {0, 0, 0}, "start");
    EXPECT_EQ(f.tangent(), glm::vec3(1, 0, 0));

    // 10 units use up the first leg and the other 2 go into the second, hence (10, 0, 2) and
    // segment 1.
    f.MoveToDistance(12);
    ExpectAt(f, {10, 0, 2}, "12 along");
    EXPECT_EQ(f.segmentIndex(), 1);
    EXPECT_FLOAT_EQ(f.remainingDistance(), 8);
    EXPECT_FLOAT_EQ(f.distanceTravelled(), 12);
    EXPECT_EQ(f.tangent(), glm::vec3(0, 0, 1));
    EXPECT_FALSE(f.endReached());

    f.MoveToEnd();
    // Compared without tolerance because callers may loop until the remaining distance is no
    // longer above 0, as the walker below does.
    EXPECT_EQ(f.remainingDistance(), 0.0f);  // exactly
    EXPECT_TRUE(f.endReached());
}

TEST(PathFollower, ClosestPointSearchesTheWholePath) {
    struct Case {
        glm::vec3 query, expected;
        int segment;
    };
    const Case cases[] = {
        {{4, 0, -3}, {4, 0, 0}, 0},
        {{12, 5, 5}, {10, 0, 5}, 1},     // height ignored
        {{-5, 0, -5}, {0, 0, 0}, 0},     // before the start
        {{10, 0, 15}, {10, 0, 10}, 1},   // beyond the end
        {{9, 0, 0.5f}, {9, 0, 0}, 0},    // nearer the first segment than the second
    };
    PathFollower f = LShape();
    f.MoveToEnd();  // it may move backwards
    // The cases share one follower, so each search starts where the previous one ended.
    for (const Case& c : cases) {
        f.MoveToClosestPoint(c.query);
        ExpectAt(f, c.expected, "closest");
        EXPECT_EQ(f.segmentIndex(), c.segment);
    }
}

TEST(PathFollower, CircleCrossingIsTheLookAheadPoint) {
    struct Case {
        float startAt;  // distance along the path before the call
        glm::vec3 centre;
        float radius;
        glm::vec3 expected;
        const char* what;
    };
    const float sqrt3 = std::sqrt(3.0f);
    // For centre (5, 0, 1) and radius 2, the line z = 0 is crossed at x = 5 ± sqrt(4 - 1), and the
    // larger x is the one ahead.
    const Case cases[] = {
        {0, {0, 0, 0}, 0.5f, {0.5f, 0, 0}, "from the start"},
        {0, {5, 0, 1}, 2, {5 + sqrt3, 0, 0}, "off the path: the farther crossing"},
        {0, {9.8f, 0, 0}, 0.5f, {10, 0, std::sqrt(0.25f - 0.04f)}, "past the corner inside the circle"},
        {0, {9, 0, 1}, 1.5f, {10, 0, 1 + std::sqrt(2.25f - 1)}, "round the corner"},
        {0, {5, 0, -20}, 1, {5, 0, 0}, "circle misses: the nearest point"},
        {6.8f, {1, 0, 0}, 0.5f, {6.8f, 0, 0}, "never backwards"},
        {15, {10, 0, 9.7f}, 0.5f, {10, 0, 10}, "the rest inside: the end"},
    };
    for (const Case& c : cases) {
        // A fresh follower per case, since this call never moves back and an earlier case would
        // otherwise limit the next.
        PathFollower f = LShape();
        f.MoveToDistance(c.startAt);
        f.MoveToCircleIntersection(c.centre, c.radius);
        ExpectAt(f, c.expected, c.what);
    }

    // Walking the path by its look-ahead point reaches the end with exactly nothing left.
    PathFollower walker = LShape();
    glm::vec3 bot{0, 0, 0.3f};
    int steps = 0;
    while (walker.remainingDistance() > 0 && steps < 1000) {
        walker.MoveToCircleIntersection(bot, 0.5f);
        glm::vec3 d = walker.position() - bot;
        float len = std::sqrt(d.x * d.x + d.z * d.z);
        // Steps at most 0.1 without overshooting the target; the check on len avoids dividing by
        // zero when the bot stands on it.
        if (len > 0) bot += d / len * std::min(len, 0.1f);
        ++steps;
    }
    EXPECT_EQ(walker.remainingDistance(), 0.0f);
    EXPECT_TRUE(walker.endReached());
    // 20 units at 0.1 a step take about 200 steps, so 300 leaves room but still catches a stall.
    EXPECT_LT(steps, 300);
}

TEST(PathFollower, FewerThanTwoPointsIsInvalid) {
    PathFollower f;
    EXPECT_FALSE(f.valid());
    f.SetPath({{3, 0, 3}});
    EXPECT_FALSE(f.valid());
    f.MoveToCircleIntersection({0, 0, 0}, 1);
    f.MoveToClosestPoint({3, 0, 3});
    EXPECT_EQ(f.remainingDistance(), 0.0f);
    // Nothing remains, yet the end is not reached: without a valid path, a remaining distance of 0
    // does not mean arrival.
    EXPECT_FALSE(f.endReached());

    f.SetPath({{3, 0, 3}, {3, 0, 3}});  // a one-point path given twice
    EXPECT_TRUE(f.valid());
    EXPECT_EQ(f.remainingDistance(), 0.0f);
    f.MoveToCircleIntersection({3, 0, 3}, 0.5f);
    EXPECT_TRUE(f.endReached());
}

}  // namespace
}  // namespace kestrel::test
