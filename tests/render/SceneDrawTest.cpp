/*
 * Draws small 3D scenes and checks single pixels of the returned picture, together with the
 * frame's counters, against what the geometry predicts. Each test calls Open before it touches
 * frame, then places shapes and cameras in the world and reads the result of Draw. Flat light is
 * set wherever a pixel must equal a shape's own colour; the shading test keeps the scene's light
 * and asks it for the expected values. Pixel offsets depend on the camera's distance, so moving a
 * camera or resizing a shape means working them out again.
 */
#include "RenderFixture.h"

#include "platform/visual/DiscRenderer.h"
#include "platform/visual/FigureRenderer.h"
#include "platform/visual/LabelRenderer.h"

namespace kestrel::test {
namespace {

constexpr Color kGround{0.3f, 0.6f, 0.3f, 1};
constexpr Color kRed{0.9f, 0.1f, 0.1f, 1};
constexpr Color kSky{0, 0, 1, 1};

class SceneDrawTest : public RenderTest {
protected:
    // Flat light: every face shows exactly its colour, so pixels can be compared to it.
    void FlatLight() { frame->scene().light = SceneLight{{0, -1, 0}, 1.0f, 0.0f}; }
    // Centred at y = -0.1 and 0.2 thick, the slab has its top at exactly y = 0, the level the
    // crate stands on.
    void Ground() { Box("Ground", {0, -0.1f, 0}, {100, 0.2f, 100}, kGround).sortingOrder = -100; }
};

TEST_F(SceneDrawTest, BoxInTheMiddleOfTheGround) {
    Open();
    FlatLight();
    TopDownCamera();
    Ground();
    Box("Crate", {0, 1, 0}, {4, 2, 4}, kRed);
    RgbaImage image = Draw();
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    EXPECT_TRUE(Near(image.At(kWidth / 2, kHeight / 2), ToRgba8(kRed)))
        << Describe(image.At(kWidth / 2, kHeight / 2));
    // Naming std::pair in the first entry gives the list its element type; the bare braces after
    // it are converted to that type.
    for (auto [x, y] : {std::pair{2, 2}, {kWidth - 3, 2}, {2, kHeight - 3}, {kWidth - 3, kHeight - 3}}) {
        EXPECT_TRUE(Near(image.At(x, y), ToRgba8(kGround)))
            << x << "," << y << " " << Describe(image.At(x, y));
    }
    EXPECT_EQ(frame->stats().scene.renderersDrawn, 2);
}

TEST_F(SceneDrawTest, NearerShapesCoverFartherOnesWhateverTheirCreationOrder) {
    Open();
    FlatLight();
    TopDownCamera();
    for (bool tallFirst : {true, false}) {
        SCOPED_TRACE(tallFirst ? "tall box created first" : "tall box created last");
        // The boxes are made inside lambdas so that the order of the two calls below decides their
        // creation order, while positions, sizes and colours stay the same in both passes.
        auto tall = [&] { return &Box("Tower", {0, 3, 0}, {2, 6, 2}, kRed); };
        auto low = [&] { return &Box("Slab", {0, 0.5f, 0}, {8, 1, 8}, Color::Green()); };
        BoxRenderer* first = tallFirst ? tall() : low();
        BoxRenderer* second = tallFirst ? low() : tall();
        RgbaImage image = Draw();
        EXPECT_TRUE(Near(image.At(kWidth / 2, kHeight / 2), ToRgba8(kRed)));
        EXPECT_TRUE(Near(image.At(kWidth / 2 + 30, kHeight / 2), ToRgba8(Color::Green())));
        EXPECT_TRUE(Near(image.At(3, 3), ToRgba8(kSky)));
        // Both boxes must be gone before the next pass: left in the world, the first pair would
        // paint the expected picture by itself and hide a mistake in the second.
        Destroy(first->gameObject());
        Destroy(second->gameObject());
        world.Step(0.02f);
    }
}

TEST_F(SceneDrawTest, HiddenRoofShowsTheFloorAndWhoIsInside) {
    Open();
    FlatLight();
    TopDownCamera();
    BoxRenderer& house = Box("House", {0, 1.5f, 0}, {10, 3, 10}, {0.8f, 0.8f, 0.7f, 1});
    house.hasRoof = true;
    house.roofHeight = 2;
    FigureRenderer& hero = world.CreateObject("Hero").AddComponent<FigureRenderer>();
    hero.transform().SetPosition({2.5f, 0, 0});
    hero.SetColor({1, 1, 0, 1});
    hero.headColor = {1, 1, 0, 1};

    // The hero stands 2.5 units right of the middle: about 20 pixels at this height.
    const int heroX = kWidth / 2 + 23;
    RgbaImage roofed = Draw();
    EXPECT_TRUE(Near(roofed.At(kWidth / 2 - 30, kHeight / 2), ToRgba8(house.roofColor)));
    EXPECT_FALSE(Near(roofed.At(heroX, kHeight / 2), ToRgba8(hero.color()))) << "the roof hides the hero";

    house.SetRoofVisible(false);
    RgbaImage open = Draw();
    EXPECT_TRUE(Near(open.At(kWidth / 2 - 30, kHeight / 2), ToRgba8(house.floorColor)))
        << Describe(open.At(kWidth / 2 - 30, kHeight / 2));
    EXPECT_TRUE(Near(open.At(heroX, kHeight / 2), ToRgba8(hero.color())))
        << Describe(open.At(heroX, kHeight / 2));
}

TEST_F(SceneDrawTest, GroundReachingBehindTheCameraIsClipped) {
    Open();
    FlatLight();
    // Eye height 1 looking along the ground: half the ground lies behind the camera.
    GameObject& eye = world.CreateObject("Eye");
    // With no rotation set the view runs level, so the horizon falls on the middle row. The ground
    // reaches 50 units both ahead and behind; a corner behind the eye cannot be projected as it
    // is, and without clipping the ground's faces would be torn or missing.
    eye.transform().SetPosition({0, 1, 0});
    Camera& camera = eye.AddComponent<Camera>();
    camera.backgroundColor = kSky;
    Ground();
    RgbaImage image = Draw();
    for (int x : {5, kWidth / 2, kWidth - 5}) {
        EXPECT_TRUE(Near(image.At(x, kHeight - 3), ToRgba8(kGround))) << "below the horizon at " << x;
        EXPECT_TRUE(Near(image.At(x, 3), ToRgba8(kSky))) << "above the horizon at " << x;
    }
}

TEST_F(SceneDrawTest, FacesAreShadedByTheLight) {
    Open();
    // 45 degrees down from the south: the top and the south side of the box both show.
    GameObject& eye = world.CreateObject("Eye");
    // The view line from (0, 10, -10) at 45 degrees down passes through the origin and also
    // through (0, 1.5, -1.5), on the block's top south edge. That edge therefore lies on the
    // middle row, with the top above it and the side below.
    eye.transform().SetPosition({0, 10, -10});
    eye.transform().SetEulerAngles({45, 0, 0});
    eye.AddComponent<Camera>().fieldOfView = 30;
    Color white = Color::White();
    Box("Block", {0, 0, 0}, {3, 3, 3}, white);
    RgbaImage image = Draw();
    const SceneLight& light = frame->scene().light;
    // The top shows above the middle of the picture, the south side below.
    Rgba8 top = image.At(kWidth / 2, kHeight / 2 - 20), side = image.At(kWidth / 2, kHeight / 2 + 20);
    EXPECT_TRUE(Near(top, ToRgba8(light.Shade(white, {0, 1, 0})), 2)) << Describe(top);
    EXPECT_TRUE(Near(side, ToRgba8(light.Shade(white, {0, 0, -1})), 2)) << Describe(side);
    // The two checks above would also pass if Shade gave both faces the same colour; this one
    // demands a visible difference.
    EXPECT_GT(top.r, side.r + 20);
}

TEST_F(SceneDrawTest, SeeThroughShapesBlendWithWhatIsBehind) {
    Open();
    FlatLight();
    TopDownCamera(20, Color::Black());
    Box("Bush", {0, 1, 0}, {6, 2, 6}, {1, 1, 1, 0.5f});
    Rgba8 p = Draw().At(kWidth / 2, kHeight / 2);
    // White at alpha 0.5 over black gives 0.5 x 255, about 128. A second blended face of the same
    // box would lift it to 0.75 x 255, about 191.
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_NEAR(p.g, 128, 3);
}

TEST_F(SceneDrawTest, CamerasDrawTheirLayersIntoTheirViewports) {
    Open();
    FlatLight();
    Camera& main = TopDownCamera();
    main.cullingMask = ~(1 << 12);
    Box("Crate", {0, 1, 0}, {4, 2, 4}, kRed);
    BoxRenderer& secret = Box("OnAnotherLayer", {6, 1, 0}, {2, 2, 2}, Color::Green());
    secret.gameObject().layer = 12;
    Box("FarAway", {500, 1, 0}, {2, 2, 2}, Color::Green());

    // A map view in the top-right quarter, drawn after the main one.
    GameObject& mapObject = world.CreateObject("MapCamera");
    mapObject.transform().SetPosition({0, 30, 0});
    mapObject.transform().SetEulerAngles({90, 0, 0});
    Camera& map = mapObject.AddComponent<Camera>();
    map.orthographic = true;
    map.orthographicSize = 1;  // only the crate's top fills it
    // Fractions of the picture with y running up, so this is the top-right corner. Its middle is
    // 7/8 of the width across and, since rows count down, 1/8 of the height from the top, which is
    // where the red pixel is expected.
    map.rect = {0.75f, 0.75f, 0.25f, 0.25f};
    map.depth = 1;

    RgbaImage image = Draw();
    EXPECT_TRUE(Near(image.At(kWidth / 2 + 58, kHeight / 2), ToRgba8(kSky))) << "layer 12 is not drawn";
    EXPECT_TRUE(Near(image.At(kWidth * 7 / 8, kHeight / 8), ToRgba8(kRed))) << "the map view shows the crate";
    EXPECT_TRUE(Near(image.At(kWidth / 2, kHeight / 2), ToRgba8(kRed)));
    EXPECT_TRUE(Near(image.At(kWidth * 3 / 4 - 3, kHeight / 8), ToRgba8(kSky))) << "left of the map view";
    const SceneStats& stats = frame->stats().scene;
    EXPECT_EQ(stats.cameras, 2);
    // Main: the crate drawn, two culled (layer, distance); map: the crate drawn, the others
    // outside its small view.
    EXPECT_EQ(stats.renderersDrawn, 1 + 1);
    EXPECT_EQ(stats.renderersCulled, 2 + 2);
}

TEST_F(SceneDrawTest, LabelsAndFlatMarksAreDrawn) {
    Open();
    FlatLight();
    TopDownCamera(20, Color::Black());
    DiscRenderer& ring = world.CreateObject("Ring").AddComponent<DiscRenderer>();
    ring.radius = 8;
    ring.innerRadius = 7;
    ring.SetColor(kRed);
    LabelRenderer& label = world.CreateObject("Name").AddComponent<LabelRenderer>();
    label.text = "WWWW";
    label.fontSize = 24;
    label.SetColor(Color::White());
    RgbaImage image = Draw();
    // The ring passes 7.5 units right of the middle (about 65 pixels at this height).
    EXPECT_TRUE(Near(image.At(kWidth / 2 + 65, kHeight / 2), ToRgba8(kRed)))
        << Describe(image.At(kWidth / 2 + 65, kHeight / 2));
    // At about 8.7 pixels per unit, 40 pixels are 4.6 units: inside the ring's hole, whose radius
    // is 7, and beside the letters.
    EXPECT_TRUE(Near(image.At(kWidth / 2 + 40, kHeight / 2), ToRgba8(Color::Black())));
    int bright = 0;
    for (int y = kHeight / 2 - 15; y < kHeight / 2 + 15; ++y)
        for (int x = kWidth / 2 - 40; x < kWidth / 2 + 40; ++x) bright += image.At(x, y).g > 200;
    EXPECT_GT(bright, 60) << "the label's letters around its point";
    EXPECT_EQ(frame->stats().scene.labels, 1);

    // A map view in a corner draws the ring but not the text, which would cover it.
    GameObject& mapObject = world.CreateObject("MapCamera");
    mapObject.transform().SetPosition({0, 20, 0});
    mapObject.transform().SetEulerAngles({90, 0, 0});
    Camera& map = mapObject.AddComponent<Camera>();
    map.rect = {0.75f, 0.75f, 0.25f, 0.25f};
    map.depth = 1;
    // The picture is not needed, only the counters. They describe the latest Draw, so one label is
    // expected although it has now been drawn in two frames.
    Draw();
    EXPECT_EQ(frame->stats().scene.cameras, 2);
    EXPECT_EQ(frame->stats().scene.labels, 1) << "only the main camera's";
}

}  // namespace
}  // namespace kestrel::test
