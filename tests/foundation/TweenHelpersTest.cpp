/*
 * Checks that the positional tween helpers displace an object at once and then bring it back to
 * where it started. Time advances only through World::Step, so the results do not depend on a real
 * clock.
 */
#include "foundation/Util.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

struct Panel {
    glm::vec2 position{30, 200};
    glm::vec2 anchoredPosition() const { return position; }
    void SetAnchoredPosition(glm::vec2 p) { position = p; }
};

TEST(TweenHelpers, PositionJumpsByTheFactorAndReturns) {
    struct Row {
        bool alongX;
        glm::vec3 jumped;
    };
    // The factor multiplies one coordinate of the start (10, 5, 3): factor 2 takes x to 20 or y to
    // 10 and leaves the others as they were.
    for (const Row& row : {Row{true, {20, 5, 3}}, Row{false, {10, 10, 3}}}) {
        World world;
        GameObject& screen = world.CreateObject("screen");
        screen.transform().SetPosition({10, 5, 3});
        if (row.alongX) {
            Util::TweenPositionX(screen, 1.0f, 2.0f, Ease::Linear);
        } else {
            Util::TweenPositionY(screen, 1.0f, 2.0f, Ease::Linear);
        }
        EXPECT_EQ(screen.transform().position(), row.jumped);
        // Five steps of 0.1 reach the middle of the one-second tween, where Linear puts x at 15
        // between 20 and 10.
        for (int i = 0; i < 5; ++i) world.Step(0.1f);
        glm::vec3 halfway = (row.jumped + glm::vec3(10, 5, 3)) * 0.5f;
        EXPECT_NEAR(screen.transform().position().x, halfway.x, 1e-4);
        EXPECT_NEAR(screen.transform().position().y, halfway.y, 1e-4);
        // The sixth step overshoots the end, so rounding in the summed steps cannot leave the
        // tween unfinished.
        for (int i = 0; i < 6; ++i) world.Step(0.1f);
        EXPECT_EQ(screen.transform().position(), glm::vec3(10, 5, 3));
    }
}

TEST(TweenHelpers, AnchoredYJumpsAndReturnsWithTheDefaultEase) {
    World world;
    Panel panel;
    Tween tween = Util::TweenAnchorPositionY(world, panel, 0.5f, 0.0f);
    EXPECT_EQ(panel.position, glm::vec2(30, 0));
    EXPECT_TRUE(tween.IsActive());
    for (int i = 0; i < 6; ++i) world.Step(0.1f);
    EXPECT_EQ(panel.position, glm::vec2(30, 200));
    EXPECT_FALSE(tween.IsActive());
}

}  // namespace
}  // namespace kestrel::test
