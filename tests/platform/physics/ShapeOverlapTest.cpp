#include "platform/physics/PhysicsWorldDetail.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrel::test {
namespace {

// The shortcut may answer only where the exact test agrees, and must answer for shapes sunk into
// each other (else it saves nothing).
TEST(ShapeOverlap, SureOnlyWhereTheExactTestAgrees) {
    b2CircleShape small, big;
    small.m_radius = 0.4f;
    big.m_radius = 6.0f;
    b2PolygonShape box, thin;
    box.SetAsBox(1.0f, 0.5f);
    thin.SetAsBox(2.0f, 0.001f, b2Vec2(0.5f, 0), 0.3f);
    const std::vector<const b2Shape*> shapes{&small, &big, &box, &thin};

    int sure = 0;
    for (const b2Shape* a : shapes) {
        for (const b2Shape* b : shapes) {
            for (float angle : {0.0f, 0.7f, 2.2f}) {
                b2Transform xfA;
                xfA.Set(b2Vec2(40.0f, -25.0f), angle);
                // Offsets from deep inside to just apart, across every edge and corner.
                for (float dx = -7.0f; dx <= 7.0f; dx += 0.173f) {
                    for (float dy = -7.0f; dy <= 7.0f; dy += 0.371f) {
                        b2Transform xfB;
                        xfB.Set(b2Vec2(40.0f + dx, -25.0f + dy), angle * 0.5f);
                        if (!physics_detail::SurelyOverlap(*a, xfA, *b, xfB)) continue;
                        ++sure;
                        ASSERT_TRUE(b2TestOverlap(a, 0, b, 0, xfA, xfB))
                            << "shapes " << a->m_type << "/" << b->m_type << " at " << dx << ", " << dy;
                    }
                }
            }
        }
    }
    EXPECT_GT(sure, 1000);

    // Deep cases it takes, edge cases it leaves to the exact test.
    b2Transform origin;
    origin.SetIdentity();
    b2Transform at;
    at.Set(b2Vec2(3.0f, 0), 0);
    EXPECT_TRUE(physics_detail::SurelyOverlap(big, origin, small, at));  // a character in the zone
    at.Set(b2Vec2(0.5f, 0.2f), 0);
    EXPECT_TRUE(physics_detail::SurelyOverlap(box, origin, small, at));
    at.Set(b2Vec2(1.35f, 0), 0);  // the circle only grazes the box's end
    EXPECT_FALSE(physics_detail::SurelyOverlap(box, origin, small, at));
    EXPECT_TRUE(b2TestOverlap(&box, 0, &small, 0, origin, at));
}

}  // namespace
}  // namespace kestrel::test
