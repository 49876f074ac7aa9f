/*
 * Tests Button through the UISystem, both with raw pointer events at screen positions and with
 * presses and drags addressed by object path. The fixture builds a small canvas with a button and
 * a stick; the button counts its clicks and the stick records its events in a log. Together the
 * tests separate three things: whether a press hits the button, whether the button shows as
 * pressed, and whether it clicks.
 */
#include "PointerRecorder.h"
#include "UIScene.h"

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrel::test {
namespace {

using ::testing::ElementsAre;

// Canvas/BattleHUD/btnSkill with its icon, and a stick beside it.
class Buttons : public ::testing::Test {
protected:
    Buttons() {
        Canvas& canvas = scene.MakeCanvas("Canvas");
        hud = &RectTransform::Of(canvas.gameObject()).CreateChild("BattleHUD");
        // Stretches the HUD over the whole canvas, so the boxes below are placed from the canvas
        // centre: (500, 250) plus (300, -100) puts the button at (800, 150).
        hud->SetAnchors({0, 0}, {1, 1});
        hud->SetSizeDelta({0, 0});
        RectTransform& rt = scene.MakeBox(*hud, "btnSkill", {300, -100}, {120, 120});  // centre (800, 150)
        // The icon covers the button's centre, where the tests press, so a press that lands on
        // this child has to reach the button above it in the tree.
        scene.MakeBox(rt, "icon", {0, 0}, {80, 80});
        button = &rt.gameObject().AddComponent<Button>();
        button->onClick.Add([this] { ++clicks; });
        stick = &scene.MakeBox(*hud, "stick", {-300, -100}, {200, 200});  // centre (200, 150)
        stick->gameObject().AddComponent<PointerRecorder>(log);
    }
    UIScene scene;
    RectTransform* hud;
    RectTransform* stick;
    Button* button;
    int clicks = 0;
    EventLog log;
};

TEST_F(Buttons, ClicksOnlyWhileInteractable) {
    struct Case {
        const char* name;
        bool interactable;
        bool groupInteractable;
        bool enabled;
        bool greyOut;
        int clicks;
    };
    const Case cases[] = {
        {"normal", true, true, true, false, 1},
        {"greyed out still clicks", true, true, true, true, 1},
        {"not interactable", false, true, true, false, 0},
        {"group not interactable", true, false, true, false, 0},
        {"disabled", true, true, false, false, 0},
    };
    CanvasGroup& group = hud->gameObject().AddComponent<CanvasGroup>();
    // All four flags are set anew for each case, so no case depends on the one before.
    for (const Case& c : cases) {
        clicks = 0;
        button->interactable = c.interactable;
        group.interactable = c.groupInteractable;
        button->SetEnabled(c.enabled);
        button->greyOut = c.greyOut;
        EXPECT_TRUE(scene.ui.Press("Canvas/BattleHUD/btnSkill")) << c.name;  // it is hit either way
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FALSE(button->pressed()) << c.name;
    }
}

TEST_F(Buttons, PressedWhileHeldAndHoveredWhileOver) {
    UISystem& ui = scene.ui;
    ui.PointerDown(0, {800, 150});
    EXPECT_TRUE(button->pressed());
    EXPECT_TRUE(button->hovered());
    // The button spans x from 740 to 860, so 500 is well off it. Leaving ends the hover but not
    // the press.
    ui.PointerDrag(0, {500, 150});
    EXPECT_TRUE(button->pressed());
    EXPECT_FALSE(button->hovered());
    ui.PointerDown(1, {810, 160});  // a second finger on it too
    ui.PointerUp(0, {500, 150});
    // The button stays pressed until the last finger that went down on it is lifted.
    EXPECT_TRUE(button->pressed());
    ui.PointerUp(1, {810, 160});
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(clicks, 1);  // only the second finger came up on it

    button->interactable = false;
    // A press that starts while the button isn't interactable gives neither the pressed look nor a
    // click on release.
    ui.PointerDown(0, {800, 150});
    EXPECT_FALSE(button->pressed());
    ui.PointerUp(0, {800, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, PressAndDragByName) {
    UISystem& ui = scene.ui;
    EXPECT_EQ(ui.Find("Canvas/BattleHUD/btnSkill"), &button->gameObject());
    EXPECT_EQ(ui.Find("Canvas/BattleHUD/btnSkill/icon")->name, "icon");
    EXPECT_EQ(ui.Find("Canvas/BattleHUD/nothing"), nullptr);
    EXPECT_EQ(ui.Find("Elsewhere/BattleHUD"), nullptr);
    EXPECT_THROW(ui.Press("Canvas/BattleHUD/nothing"), std::invalid_argument);
    EXPECT_EQ(ui.ScreenCenterOf("Canvas/BattleHUD/btnSkill"), glm::vec2(800, 150));

    // The drag starts at the stick's centre (200, 150) and splits (100, -40) into two steps of
    // (50, -20), giving 250,130 and then 300,110.
    EXPECT_TRUE(ui.Drag("Canvas/BattleHUD/stick", {0, 0}, {100, -40}, 2));
    EXPECT_THAT(log, ElementsAre("down stick 1000", "drag stick 1000 at 250,130 from 200,150 by 50,-20",
                                 "drag stick 1000 at 300,110 from 200,150 by 50,-20", "up stick 1000"));
    EXPECT_EQ(ui.pointersDown(), 0);

    // Hidden objects are found, but a press there lands on nothing.
    button->gameObject().SetActive(false);
    EXPECT_NE(ui.Find("Canvas/BattleHUD/btnSkill"), nullptr);
    // Press returns whether the named object was hit, so false here isn't the same as the
    // exception for an unknown path.
    EXPECT_FALSE(ui.Press("Canvas/BattleHUD/btnSkill"));
    // Must be active again, or the popup checks below would fail to hit it for the wrong reason.
    button->gameObject().SetActive(true);

    // Covered by a popup: the press lands on the popup, not the button.
    RectTransform& popup = scene.MakeBox(*hud, "popup", {300, -100}, {300, 300});
    // The popup has the same centre, is larger and was added to the HUD later, so it lies on top.
    EXPECT_FALSE(ui.Press("Canvas/BattleHUD/btnSkill"));
    EXPECT_EQ(clicks, 0);
    // With raycasts off for its group the popup stays in place, but presses go through it to the
    // button.
    popup.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
    EXPECT_TRUE(ui.Press("Canvas/BattleHUD/btnSkill"));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kestrel::test
