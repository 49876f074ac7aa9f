#include "UIScene.h"

#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrel::test {
namespace {

int DrawIndex(const UISystem& ui, const std::string& name) {
    auto items = ui.DrawList();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].graphic->gameObject().name == name) return int(i);
    }
    return -1;
}

TEST(HitTest, TopmostTargetBySortingOrderThenHierarchySkippingWhatDoesNotCatch) {
    UIScene scene;  // 1000 x 500; canvas centres at (500, 250)
    // Created first but sorted above Back.
    Canvas& front = scene.MakeCanvas("Front", 5);
    Canvas& back = scene.MakeCanvas("Back", 0);
    Canvas& deco = scene.MakeCanvas("Deco", 10, /*raycaster=*/false);

    RectTransform& backPanel = scene.MakeBox(back, "backPanel", {-300, 0}, {300, 300});  // x 50..350, y 100..400
    scene.MakeBox(backPanel, "backChild", {0, 0}, {100, 100});                             // x 150..250, y 200..300
    scene.MakeBox(front, "frontBox", {-250, 0}, {100, 100});                               // x 200..300
    scene.MakeBox(back, "first", {200, 0}, {100, 100});                                    // x 650..750
    scene.MakeBox(back, "second", {200, 0}, {100, 100});
    scene.MakeBox(front, "decal", {200, 0}, {100, 100}).gameObject().GetComponent<Image>()->raycastTarget = false;
    scene.MakeBox(back, "underGhost", {0, 0}, {100, 100});
    scene.MakeBox(front, "ghostPanel", {0, 0}, {100, 100}).gameObject().AddComponent<CanvasGroup>().blocksRaycasts =
        false;
    scene.MakeBox(back, "underDeco", {0, 150}, {100, 100});  // x 450..550, y 350..450
    scene.MakeBox(deco, "decoBox", {0, 150}, {200, 100});    // x 400..600
    // A raised layer inside Back: its own sorting order, its own raycaster.
    RectTransform& raised = RectTransform::Of(back.gameObject()).CreateChild("raised");
    raised.SetAnchors({0, 0}, {1, 1});
    raised.SetSizeDelta({0, 0});
    Canvas& raisedCanvas = raised.gameObject().AddComponent<Canvas>();
    raisedCanvas.overrideSorting = true;
    raisedCanvas.sortingOrder = 20;
    raised.gameObject().AddComponent<GraphicRaycaster>();
    scene.MakeBox(raised, "raisedBox", {-300, -170}, {100, 60});  // x 150..250, y 50..110
    scene.MakeBox(front, "frontLow", {-300, -170}, {100, 60});
    scene.MakeBox(back, "visible", {400, 0}, {100, 100});  // x 850..950
    scene.MakeBox(front, "hidden", {400, 0}, {100, 100}).gameObject().SetActive(false);
    RectTransform& off = RectTransform::Of(front.gameObject()).CreateChild("off");
    off.SetAnchors({0, 0}, {1, 1});
    off.SetSizeDelta({0, 0});
    off.gameObject().AddComponent<Canvas>().SetEnabled(false);
    scene.MakeBox(off, "offBox", {400, 150}, {100, 100});
    scene.MakeBox(back, "underOff", {400, 150}, {100, 100});

    struct Case {
        glm::vec2 point;
        const char* top;
    };
    const Case cases[] = {
        {{225, 250}, "frontBox"},    // higher sorting order wins over creation order
        {{175, 250}, "backChild"},   // a child over its parent
        {{100, 150}, "backPanel"},
        {{700, 250}, "second"},      // the later sibling; the decal is no raycast target
        {{500, 250}, "underGhost"},  // a group that blocks nothing lets the pointer through
        {{500, 400}, "underDeco"},   // a canvas without a raycaster takes no input
        {{420, 400}, ""},
        {{200, 80}, "raisedBox"},    // a nested layer with its own order
        {{900, 250}, "visible"},     // inactive objects are not hit
        {{900, 400}, "underOff"},    // nor are those of a disabled canvas
        {{20, 20}, ""},
        {{1000, 250}, ""},           // max edges are outside
    };
    for (const Case& c : cases) EXPECT_EQ(scene.TopAt(c.point), c.top) << c.point.x << "," << c.point.y;

    EXPECT_GT(DrawIndex(scene.ui, "frontBox"), DrawIndex(scene.ui, "backChild"));
    EXPECT_GT(DrawIndex(scene.ui, "raisedBox"), DrawIndex(scene.ui, "frontLow"));
    EXPECT_GT(DrawIndex(scene.ui, "decoBox"), DrawIndex(scene.ui, "frontBox"));
    EXPECT_GT(DrawIndex(scene.ui, "raisedBox"), DrawIndex(scene.ui, "decoBox"));  // 20 over 10
    EXPECT_EQ(DrawIndex(scene.ui, "hidden"), -1);
    EXPECT_EQ(DrawIndex(scene.ui, "offBox"), -1);

    // All hits, topmost first.
    auto hits = scene.ui.RaycastAll({175, 250});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].gameObject->name, "backPanel");
    EXPECT_GT(hits[0].depth, hits[1].depth);

    // Turning the sorting around changes the answer at once.
    back.sortingOrder = 6;
    EXPECT_EQ(scene.TopAt({225, 250}), "backChild");
}

TEST(HitTest, CameraCanvasesSitBelowOverlaysAndFollowTheirCameras) {
    UIScene scene;
    UICamera& ortho = scene.ui.orthographicCamera();
    UICamera& persp = scene.ui.perspectiveCamera();
    auto cameraCanvas = [&](const char* name, UICamera& camera, int order) -> Canvas& {
        Canvas& c = scene.MakeCanvas(name, order);
        c.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
        c.worldCamera = &camera;
        return c;
    };
    Canvas& lobby = cameraCanvas("Lobby", ortho, 100);
    Canvas& hero = cameraCanvas("Hero", persp, 0);
    Canvas& overlay = scene.MakeCanvas("Overlay", 0);
    scene.MakeBox(lobby, "lobbyBox", {0, 0}, {100, 100});
    scene.MakeBox(hero, "heroBox", {0, 0}, {100, 100});
    Image* overImage = scene.MakeBox(overlay, "overBox", {0, 0}, {100, 100}).gameObject().GetComponent<Image>();

    EXPECT_EQ(scene.TopAt({500, 250}), "overBox");
    overImage->raycastTarget = false;
    EXPECT_EQ(scene.TopAt({500, 250}), "lobbyBox");  // equal depths: sorting order
    persp.depth = 1;
    EXPECT_EQ(scene.TopAt({500, 250}), "heroBox");   // a deeper camera draws later
    persp.active = false;
    EXPECT_EQ(scene.TopAt({500, 250}), "lobbyBox");
    EXPECT_EQ(DrawIndex(scene.ui, "heroBox"), -1);

    // A camera sees only its viewport: the part of a rect outside it is not hit.
    ortho.viewport = {0, 0, 0.5f, 1};
    RectTransform& wide = scene.MakeBox(lobby, "wide", {0, 0}, {400, 100});  // centred on x 250
    EXPECT_EQ(wide.worldRect(), (UIRect{50, 200, 400, 100}));
    EXPECT_EQ(scene.TopAt({400, 250}), "wide");
    EXPECT_EQ(scene.TopAt({520, 250}), "");
    auto hits = scene.ui.RaycastAll({400, 250});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].camera, &ortho);
}

TEST(HitTest, WorldSpaceCanvasesAreLaidOutButNeverHitOrListed) {
    UIScene scene;
    Canvas& ground = scene.MakeCanvas("Range");
    ground.renderMode = Canvas::RenderMode::WorldSpace;
    ground.transform().SetPosition({12, 0, 7});
    RectTransform& root = RectTransform::Of(ground.gameObject());
    root.SetSizeDelta({10, 10});
    RectTransform& strip = scene.MakeBox(ground, "strip", {0, 0}, {4, 5});
    strip.SetPivot({0.5f, 0});
    EXPECT_EQ(strip.rect(), (UIRect{-2, 0, 4, 5}));
    EXPECT_EQ(ground.transform().position(), glm::vec3(12, 0, 7));  // the canvas is placed by its Transform
    EXPECT_TRUE(scene.ui.DrawList().empty());
    EXPECT_EQ(scene.TopAt({12, 7}), "");
}

}  // namespace
}  // namespace kestrel::test
