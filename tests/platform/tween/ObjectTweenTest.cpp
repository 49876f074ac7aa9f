/*
 * Tests tweens that act on objects: transforms inside a stepped World, and plain structs on a
 * TweenSystem ticked by hand. In the World tests, the system found through TweenSystem::Of
 * advances with world.Step, so no test there ticks it directly. The cases cover exact end values,
 * time scale, and what ends a tween early: a destroyed target, a destroyed link owner or
 * KillTarget.
 */
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// A stand-in for a UI element: anchored position, colour and opacity.
struct Panel {
    glm::vec2 anchoredPosition() const { return pos; }
    void SetAnchoredPosition(glm::vec2 p) { pos = p; }
    Color color() const { return tint; }
    void SetColor(Color c) { tint = c; }
    glm::vec2 pos{0, 0};
    Color tint{1, 0, 0, 1};
};

// Has opacity but no colour, whereas Panel has colour but no opacity accessor, so Fade has to
// handle both shapes.
struct Group {
    float alpha() const { return a; }
    void SetAlpha(float v) { a = v; }
    float a = 1;
};

TEST(ObjectTween, WorldStepsDriveTransformTweensToExactEnds) {
    World world;
    TweenSystem& tweens = TweenSystem::Of(world);
    // Asking again for the same world must give the same system, or tweens would be split between
    // two.
    EXPECT_EQ(&TweenSystem::Of(world), &tweens);
    GameObject& obj = world.CreateObject("mover");
    obj.transform().SetPosition({1, 2, 3});
    int done = 0;
    tweens.Move(obj.transform(), {4.3f, -2.1f, 0.7f}, 0.5f).SetEase(Ease::OutBack).OnComplete([&] { ++done; });
    tweens.Scale(obj.transform(), 0.9f, 0.3f).SetEase(Ease::OutBounce);
    // The jump starts at 1.0 s, well after Move ends at 0.5 s, so it takes off from Move's end
    // position. It lands at 1.5 s.
    tweens.LocalJump(obj.transform(), {0, 0, 0}, 1.0f, 1, 0.5f).SetDelay(1.0f).SetEase(Ease::Linear);
    for (int i = 0; i < 10; ++i) world.Step(0.05f);  // 0.5 s
    EXPECT_EQ(obj.transform().position(), glm::vec3(4.3f, -2.1f, 0.7f));
    EXPECT_EQ(obj.transform().localScale(), glm::vec3(0.9f));
    EXPECT_EQ(done, 1);
    for (int i = 0; i < 15; ++i) world.Step(0.05f);  // 1.25 s: the jump is half way, at its top
    // Half way down from -2.1 to 0 is -1.05, and the jump height of 1 lifts that to -0.05.
    EXPECT_NEAR(obj.transform().localPosition().y, -2.1f / 2.0f + 1.0f, 1e-4f);
    EXPECT_NEAR(obj.transform().localPosition().x, 4.3f / 2.0f, 1e-4f);
    // Runs to 1.75 s, past the landing at 1.5 s, so rounding in the summed steps can't leave the
    // jump unfinished.
    for (int i = 0; i < 10; ++i) world.Step(0.05f);
    EXPECT_EQ(obj.transform().localPosition(), glm::vec3(0));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST(ObjectTween, TimeScaleStopsScaledTweensOnly) {
    World world;
    TweenSystem& tweens = TweenSystem::Of(world);
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b");
    tweens.LocalMoveY(a.transform(), 1.0f, 1.0f).SetEase(Ease::Linear);
    tweens.LocalMoveY(b.transform(), 1.0f, 1.0f).SetEase(Ease::Linear).SetUnscaled();
    // With scaled time stopped, only b moves: five steps of 0.1 s take it half way through its 1
    // s.
    world.time().timeScale = 0;
    for (int i = 0; i < 5; ++i) world.Step(0.1f);
    EXPECT_EQ(a.transform().localPosition().y, 0.0f);
    EXPECT_NEAR(b.transform().localPosition().y, 0.5f, 1e-4f);
}

TEST(ObjectTween, DestroyedTargetStopsQuietly) {
    World world;
    TweenSystem& tweens = TweenSystem::Of(world);
    GameObject& obj = world.CreateObject("doomed");
    bool completed = false;
    Tween t = tweens.LocalMove(obj.transform(), {10, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
    world.Step(0.1f);
    world.Destroy(obj);
    world.Step(0.1f);  // deleted at the end of this frame
    for (int i = 0; i < 20; ++i) world.Step(0.1f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST(ObjectTween, KillTargetByTransformAndLinkedValueTweens) {
    World world;
    TweenSystem& tweens = TweenSystem::Of(world);
    GameObject& obj = world.CreateObject("o");
    GameObject& owner = world.CreateObject("owner");
    tweens.LocalMove(obj.transform(), {5, 0, 0}, 1.0f);
    tweens.Scale(obj.transform(), 2.0f, 1.0f);
    float written = 0;
    Tween linked = tweens.Value(0, 1, 1.0f, [&](float v) { written = v; }).SetLink(owner.ref());
    // The transform's address is the key. Move and Scale make two; the linked value tween isn't
    // counted and keeps running.
    EXPECT_EQ(tweens.KillTarget(&obj.transform()), 2);
    world.Step(0.1f);
    EXPECT_EQ(obj.transform().localPosition(), glm::vec3(0));
    EXPECT_GT(written, 0.0f);
    world.Destroy(owner);
    world.Step(0.1f);
    // Sampled after the step that follows Destroy, so a last write during that step is allowed but
    // none later.
    float before = written;
    world.Step(0.1f);
    EXPECT_EQ(written, before);
    EXPECT_FALSE(linked.IsActive());
}

TEST(ObjectTween, AnchoredPositionColourAndOpacity) {
    TweenSystem tweens;
    Panel panel;
    Group group;
    tweens.AnchorPos(panel, {30, -40}, 0.3f);
    tweens.ColorTo(panel, Color(0, 0, 1, 1), 0.3f).SetEase(Ease::InOutQuad);
    tweens.Fade(group, 0.0f, 0.2f);
    Panel faded;
    tweens.Fade(faded, 0.75f, 0.2f).SetDelay(0.1f);
    // At 0.15 s the position and colour tweens are half way, while the panel's own fade on the
    // second panel has run 0.05 s after its delay.
    tweens.Tick(0.15f);
    EXPECT_GT(panel.pos.x, 0.0f);
    EXPECT_LT(panel.pos.y, 0.0f);
    EXPECT_GT(panel.tint.b, 0.0f);
    EXPECT_LT(panel.tint.r, 1.0f);
    tweens.Tick(0.15f);
    // The last tweens end at 0.3 s; this extra tick leaves room for rounding.
    tweens.Tick(0.15f);
    EXPECT_EQ(panel.pos, glm::vec2(30, -40));
    EXPECT_EQ(panel.tint, Color(0, 0, 1, 1));
    EXPECT_EQ(group.a, 0.0f);
    EXPECT_EQ(faded.tint, Color(1, 0, 0, 0.75f));  // colour kept, alpha tweened
    // Finished tweens are gone, so there is nothing left to kill.
    EXPECT_EQ(tweens.KillTarget(&panel), 0);
}

}  // namespace
}  // namespace kestrel::test
