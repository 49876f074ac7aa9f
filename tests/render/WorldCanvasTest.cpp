#include "RenderFixture.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace kestrel::test {
namespace {

// A health bar on a world-space canvas, 200 x 40 units at 0.02 world units each, lying flat
// two units above the ground and seen from straight above.
TEST_F(RenderTest, WorldSpaceCanvasesAreDrawnWhereTheyStand) {
    Open();
    TopDownCamera(20, Color::Black());
    UISystem::Of(world).SetScreenSize({kWidth, kHeight});
    GameObject& barObject = world.CreateObject("HealthBar");
    Canvas& canvas = barObject.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    barObject.transform().SetPosition({0, 2, 0});
    barObject.transform().SetEulerAngles({90, 0, 0});  // its up is the picture's up
    barObject.transform().SetLocalScale(glm::vec3(0.02f));
    RectTransform& root = RectTransform::Of(barObject);
    root.SetSizeDelta({200, 40});
    RectTransform& fill = root.CreateChild("imgFill");
    fill.SetAnchors({0, 0}, {1, 1});
    fill.SetSizeDelta({0, 0});
    Image& image = fill.gameObject().AddComponent<Image>();
    image.SetColor(Color::Green());
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Horizontal;
    image.SetFillAmount(0.5f);
    world.Step(0.02f);  // the frame's layout places the bar's parts

    // 4 units wide at 18 units from the eye: about 38 pixels, centred.
    RgbaImage picture = Draw();
    EXPECT_TRUE(Near(picture.At(kWidth / 2 - 10, kHeight / 2), {0, 255, 0, 255}))
        << Describe(picture.At(150, 100));
    EXPECT_TRUE(Near(picture.At(kWidth / 2 + 10, kHeight / 2), {0, 0, 0, 255})) << "the empty half";
    EXPECT_TRUE(Near(picture.At(kWidth / 2 - 25, kHeight / 2), {0, 0, 0, 255})) << "left of the bar";
    EXPECT_TRUE(Near(picture.At(kWidth / 2 - 10, kHeight / 2 - 8), {0, 0, 0, 255})) << "above the bar";
    EXPECT_EQ(frame->stats().worldUiGraphics, 1);
    EXPECT_EQ(frame->stats().uiGraphics, 0) << "not drawn again as screen UI";

    // Behind the camera it is not drawn at all.
    barObject.transform().SetPosition({0, 30, 0});
    Draw();
    EXPECT_EQ(frame->stats().worldUiGraphics, 0);
}

}  // namespace
}  // namespace kestrel::test
