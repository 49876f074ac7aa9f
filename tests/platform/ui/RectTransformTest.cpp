/*
 * Checks where rects end up on screen, given their anchors, pivots, offsets, parents and canvas.
 * Tables hold the inputs together with hand-computed rectangles, whose x and y are the lower-left
 * corner with y pointing up. The tests then change the screen size, a parent, a camera or a
 * Transform and read the rects again straight away, so results have to follow without a separate
 * layout call. Scale factors and tweens are covered as well.
 */
#include "UIScene.h"

#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {
namespace {

// The tolerance absorbs rounding in the chain of float transforms. The label tells which table row
// failed.
void ExpectRect(const UIRect& actual, const UIRect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

// One set of layout inputs with its expected rectangle on two screen sizes. Rows are filled by
// position, so the member order matters.
struct LayoutCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UIRect on1000x500;
    UIRect on800x600;
};

TEST(RectTransform, AnchorsAndPivotsPlaceRectsAndFollowScreenResizes) {
    // The anchors span part of the parent and sizeDelta is added to that span: for the stretched
    // row 1000 - 20 = 980 wide. The pivot sits at the anchor point plus anchoredPosition: for the
    // top-right row at (990, 490), so the rect starts at (890, 440).
    const LayoutCase cases[] = {
        {"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {450, 225, 100, 50}, {350, 275, 100, 50}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {890, 440, 100, 50}, {690, 540, 100, 50}},
        {"stretch with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20, 980, 460}, {10, 20, 780, 560}},
        {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 5}, {0, 60}, {0, 5, 1000, 60}, {0, 5, 800, 60}},
        {"centre, top-left pivot", {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 50}, {500, 200, 100, 50}, {400, 250, 100, 50}},
        {"right half", {.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {500, 0, 500, 500}, {400, 0, 400, 600}},
    };
    UIScene scene;
    RectTransform& root = RectTransform::Of(scene.MakeCanvas("Canvas").gameObject());
    std::vector<RectTransform*> rects;
    for (const LayoutCase& c : cases) {
        // All rows are siblings under one root, so a single resize has to move every one of them
        // correctly.
        RectTransform& rt = root.CreateChild(c.name);
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetAnchoredPosition(c.anchoredPosition);
        rt.SetSizeDelta(c.sizeDelta);
        rects.push_back(&rt);
    }
    auto check = [&](bool resized) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const LayoutCase& c = cases[i];
            UIRect expected = resized ? c.on800x600 : c.on1000x500;
            std::string what = std::string(c.name) + (resized ? " after resize" : "");
            ExpectRect(rects[i]->worldRect(), expected, what);
            // The Transform is kept in step: its position is the pivot's screen point.
            glm::vec2 pivotOnScreen = expected.min() + expected.size() * c.pivot;
            // For the row with pivot (0, 1) on the first screen this is (500, 200) + (100, 50) *
            // (0, 1) = (500, 250), the rect's top-left corner.
            EXPECT_NEAR(rects[i]->transform().position().x, pivotOnScreen.x, 1e-3f) << what;
            EXPECT_NEAR(rects[i]->transform().position().y, pivotOnScreen.y, 1e-3f) << what;
        }
    };
    check(false);
    glm::vec2 announced{0, 0};
    // Listeners receive the new size. The variable starts at zero, so the check fails if nothing
    // is announced.
    scene.ui.screenSizeChanged.Add([&](glm::vec2 s) { announced = s; });
    scene.ui.SetScreenSize({800, 600});
    EXPECT_EQ(announced, glm::vec2(800, 600));
    check(true);

    scene.ui.SetScreenSize({0, 600});  // refused: nothing moves
    EXPECT_EQ(scene.ui.screenSize(), glm::vec2(800, 600));
    check(true);
}

TEST(RectTransform, ChildrenFollowTheirParentsRectRotationAndScale) {
    UIScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas");
    RectTransform& panel = scene.MakeBox(canvas, "panel", {0, 0}, {400, 200});
    RectTransform& corner = scene.MakeBox(panel, "corner", {0, 0}, {40, 20});
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetPivot({1, 1});
    // The panel spans 300..700 by 150..350, and the corner's top right is pinned to (700, 350).
    ExpectRect(corner.worldRect(), {660, 330, 40, 20}, "unturned");

    // Half size, a quarter turn anticlockwise: the top-right corner goes to the top-left.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    panel.transform().SetLocalEulerAngles({0, 0, 90});
    // From the panel's centre the corner covers x 160..200 and y 80..100. Halved that is 80..100
    // and 40..50, and the turn maps (x, y) to (-y, x), giving x -50..-40 and y 80..100 around
    // (500, 250).
    ExpectRect(corner.worldRect(), {450, 330, 10, 20}, "turned");
    EXPECT_TRUE(corner.ContainsScreenPoint({455, 340}));
    EXPECT_FALSE(corner.ContainsScreenPoint({455, 325}));
    glm::vec2 local;
    // Going to local space and back has to return the same point, which shows that the two
    // conversions undo each other under rotation and scale.
    ASSERT_TRUE(corner.ScreenPointToLocalPoint({455, 345}, local));
    EXPECT_NEAR(corner.LocalPointToScreen(local).x, 455, 1e-3f);
    EXPECT_NEAR(corner.LocalPointToScreen(local).y, 345, 1e-3f);

    // The parent's size drives stretched children at once.
    RectTransform& fill = scene.MakeBox(panel, "fill", {0, 0}, {0, 0});
    fill.SetAnchors({0, 0}, {1, 1});
    panel.transform().SetLocalScale({1, 1, 1});
    panel.transform().SetLocalEulerAngles({0, 0, 0});
    panel.SetSizeDelta({300, 100});
    // With a zero sizeDelta the child has exactly its parent's size, here 300 by 100 centred on
    // (500, 250).
    ExpectRect(fill.worldRect(), {350, 200, 300, 100}, "stretched child");

    // Scaled to nothing: no area, never contains a point.
    panel.transform().SetLocalScale({0, 0, 1});
    EXPECT_FALSE(fill.ContainsScreenPoint({500, 250}));
    // A zero scale cannot be inverted, so the conversion reports failure and local must not be
    // used afterwards.
    EXPECT_FALSE(fill.ScreenPointToLocalPoint({500, 250}, local));
    EXPECT_EQ(fill.worldRect().width, 0);
}

TEST(RectTransform, OffsetsAndSizeWorkOnStretchedRects) {
    UIScene scene;
    RectTransform& root = RectTransform::Of(scene.MakeCanvas("Canvas").gameObject());
    RectTransform& rt = root.CreateChild("r");
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetPivot({0.25f, 0.75f});
    rt.SetOffsetMin({10, 20});
    rt.SetOffsetMax({-30, -40});
    // The offsets are the distances of the lower-left and upper-right corners from their anchors:
    // 1000 - 10 - 30 = 960 wide and 500 - 20 - 40 = 440 high. The uneven pivot must not affect
    // this.
    ExpectRect(rt.worldRect(), {10, 20, 960, 440}, "offsets");
    EXPECT_NEAR(rt.offsetMin().x, 10, 1e-3f);
    EXPECT_NEAR(rt.offsetMax().y, -40, 1e-3f);
    // Sets the resulting size, not the sizeDelta. With anchors spanning the full 1000 by 500, the
    // delta has to become (-900, -440).
    rt.SetSize({100, 60});
    EXPECT_NEAR(rt.size().x, 100, 1e-3f);
    EXPECT_NEAR(rt.size().y, 60, 1e-3f);
}

struct ScaleCase {
    Canvas::ScaleMode mode;
    float constantFactor;
    glm::vec2 screen;
    float match;
    float expected;
};

TEST(Canvas, ScaleFactorsFromConstantOrReferenceResolution) {
    // At 1280 by 1440 the width ratio is 1 and the height ratio is 2. A match of 0 takes the
    // width, 1 takes the height, and 0.5 blends them as powers: the square root of 1 * 2, not the
    // average 1.5.
    const ScaleCase cases[] = {
        {Canvas::ScaleMode::ConstantPixelSize, 2, {1000, 500}, 0, 2},
        {Canvas::ScaleMode::ScaleWithScreenSize, 1, {2560, 1440}, 0, 2},
        {Canvas::ScaleMode::ScaleWithScreenSize, 1, {1280, 1440}, 1, 2},
        {Canvas::ScaleMode::ScaleWithScreenSize, 1, {1280, 1440}, 0, 1},
        {Canvas::ScaleMode::ScaleWithScreenSize, 1, {1280, 1440}, 0.5f, std::sqrt(2.0f)},
    };
    for (const ScaleCase& c : cases) {
        UIScene scene(c.screen);
        Canvas& canvas = scene.MakeCanvas("Canvas");
        canvas.uiScaleMode = c.mode;
        canvas.scaleFactor = c.constantFactor;
        canvas.referenceResolution = {1280, 720};
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFactorInUse(), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
        RectTransform& root = RectTransform::Of(canvas.gameObject());
        // The root is measured in canvas units: 2560 px at a factor of 2 are 1280 units.
        EXPECT_NEAR(root.size().x, c.screen.x / c.expected, 1e-2f);
        RectTransform& corner = scene.MakeBox(canvas, "corner", {0, 0}, {100, 50});
        corner.SetAnchors({1, 1}, {1, 1});
        corner.SetPivot({1, 1});
        // Sizes given in units grow by the factor on screen: at a factor of 2 the box is 200 by
        // 100 px and starts at 2560 - 200 = 2360.
        ExpectRect(corner.worldRect(),
                   {c.screen.x - 100 * c.expected, c.screen.y - 50 * c.expected, 100 * c.expected, 50 * c.expected},
                   "corner");
    }
}

TEST(Canvas, CameraCanvasCoversItsCameraViewport) {
    UIScene scene;
    UICamera& camera = scene.ui.perspectiveCamera();
    // The viewport is given in fractions of the screen, so this is x 500..1000 over the full
    // height.
    camera.viewport = {0.5f, 0, 0.5f, 1};
    Canvas& canvas = scene.MakeCanvas("Canvas");
    canvas.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = &camera;
    RectTransform& fill = scene.MakeBox(canvas, "fill", {0, 0}, {0, 0});
    fill.SetAnchors({0, 0}, {1, 1});
    ExpectRect(fill.worldRect(), {500, 0, 500, 500}, "camera canvas");
    canvas.worldCamera = nullptr;  // no camera: the whole screen, as an overlay
    ExpectRect(fill.worldRect(), {0, 0, 1000, 500}, "camera mode without camera");
}

TEST(RectTransform, DirectTransformMovesAndTweensStayInStep) {
    UIScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas");
    RectTransform& panel = scene.MakeBox(canvas, "panel", {0, 0}, {400, 200});
    RectTransform& knob = scene.MakeBox(panel, "knob", {0, 0}, {20, 20});
    knob.SetAnchors({0, 0}, {0, 0});
    knob.SetAnchoredPosition({10, 10});
    glm::vec3 lp = knob.transform().localPosition();
    // Writing the Transform directly has to flow back into the anchored position: (10, 10) plus
    // (5, -3) gives (15, 7).
    knob.transform().SetLocalPosition(lp + glm::vec3(5, -3, 0));
    EXPECT_EQ(knob.anchoredPosition(), glm::vec2(15, 7));
    // The knob's anchor is the panel's lower-left corner at (300, 150), and half its size of 20 is
    // taken off because its pivot is the centre.
    ExpectRect(knob.worldRect(), {300 + 15 - 10, 150 + 7 - 10, 20, 20}, "moved through the Transform");

    TweenSystem& tweens = TweenSystem::Of(scene.world);
    tweens.AnchorPos(knob, {100, 50}, 0.5f);
    CanvasGroup& group = panel.gameObject().AddComponent<CanvasGroup>();
    tweens.Fade(group, 0.0f, 0.5f);
    // Ten steps of 0.05 cover the 0.5 duration, and the exact comparisons need both tweens to
    // finish on their end values.
    for (int i = 0; i < 10; ++i) scene.world.Step(0.05f);
    EXPECT_EQ(knob.anchoredPosition(), glm::vec2(100, 50));
    // Local positions count from the panel's centre, which is 200 to the right of the knob's
    // anchor.
    EXPECT_EQ(knob.transform().localPosition().x, -200 + 100);
    EXPECT_EQ(group.alpha(), 0.0f);
}

}  // namespace
}  // namespace kestrel::test
