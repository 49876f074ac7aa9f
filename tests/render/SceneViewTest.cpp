// A scene camera's picture drawn in a UI window: in the UI's order (over the panel beneath, under
// what comes after), transparent around the model, and left out while its group hides it.
#include "RenderFixture.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISceneView.h"
#include "platform/ui/UISystem.h"

namespace kestrel::test {
namespace {

class SceneViewTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        Open();
        frame->backgroundColor = Color::Black();
        UISystem::Of(world).SetScreenSize({kWidth, kHeight});
        canvas = &RectTransform::Of(world.CreateObject("Canvas").AddComponent<Canvas>().gameObject());
        // A green box far below everything, and a disabled camera looking at it from the front.
        Box("Model", {0, -5000 + 0.5f, 0}, {1, 1, 1}, Color::Green());
        GameObject& eye = world.CreateObject("StageCamera");
        eye.transform().SetPosition({0, -5000 + 0.5f, -4});
        Camera& camera = eye.AddComponent<Camera>();
        camera.fieldOfView = 40;
        camera.clearBackground = false;
        camera.SetEnabled(false);
        cameraObject = eye.ref();
    }
    RectTransform& Element(glm::vec2 at, glm::vec2 size) {
        RectTransform& rt = canvas->CreateChild("Element");
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(at);
        rt.SetSizeDelta(size);
        return rt;
    }
    Image& Panel(glm::vec2 at, glm::vec2 size, Color color) {
        Image& image = Element(at, size).gameObject().AddComponent<Image>();
        image.SetColor(color);
        return image;
    }
    RectTransform* canvas = nullptr;
    Ref<GameObject> cameraObject;
};

TEST_F(SceneViewTest, TheModelIsDrawnInTheUiOrderInsideItsRect) {
    Panel({0, 0}, {kWidth, kHeight}, Color::Red());
    // The view on the right half; a blue strip laid over its left edge afterwards.
    RectTransform& window = Element({kWidth / 2, 0}, {kWidth / 2, kHeight});
    UISceneView& view = window.gameObject().AddComponent<UISceneView>();
    view.cameraObject = cameraObject;
    Panel({kWidth / 2, 0}, {20, kHeight}, Color{0, 0, 1, 1});

    RgbaImage image = Draw();
    const int cx = kWidth * 3 / 4, cy = kHeight / 2;
    EXPECT_TRUE(Near(image.At(cx, cy), {0, 255, 0, 255}, 120)) << Describe(image.At(cx, cy));
    EXPECT_GT(image.At(cx, cy).g, 100);
    EXPECT_LT(image.At(cx, cy).r, 60) << "the model lies over the red panel";
    // Around the model the panel shows through; left of the view nothing of the model.
    EXPECT_TRUE(Near(image.At(kWidth - 5, 5), {255, 0, 0, 255})) << Describe(image.At(kWidth - 5, 5));
    EXPECT_TRUE(Near(image.At(kWidth / 4, cy), {255, 0, 0, 255}));
    // What comes after the view in the UI covers it.
    EXPECT_TRUE(Near(image.At(kWidth / 2 + 10, cy), {0, 0, 255, 255}));
    // The camera is disabled: the scene pass drew nothing with it.
    EXPECT_EQ(frame->stats().scene.cameras, 0);
}

TEST_F(SceneViewTest, AHiddenViewOrOneWithoutACameraDrawsNothing) {
    Panel({0, 0}, {kWidth, kHeight}, Color::Red());
    RectTransform& window = Element({0, 0}, {kWidth, kHeight});
    CanvasGroup& group = window.gameObject().AddComponent<CanvasGroup>();
    UISceneView& view = window.gameObject().AddComponent<UISceneView>();
    view.cameraObject = cameraObject;
    group.SetAlpha(0.3f);
    EXPECT_TRUE(Near(Draw().At(kWidth / 2, kHeight / 2), {255, 0, 0, 255}));
    group.SetAlpha(1);
    EXPECT_GT(Draw().At(kWidth / 2, kHeight / 2).g, 100);
    view.cameraObject = Ref<GameObject>();
    EXPECT_TRUE(Near(Draw().At(kWidth / 2, kHeight / 2), {255, 0, 0, 255}));
}

}  // namespace
}  // namespace kestrel::test
