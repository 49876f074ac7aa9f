/*
 * Feeds pointer calls into the UI system and compares the events that components receive, mostly
 * as lines in a shared log. A down picks a target, later drags and the up go to that same target
 * by pointer id, and a click follows only if the up lands on it again. Further tests cover
 * hovering, cancelled presses, handlers that throw, targets destroyed during a press and separate
 * worlds. The last test drives a small working stick on a scaled camera canvas.
 */
#include "PointerRecorder.h"
#include "UIScene.h"

#include "platform/base/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <stdexcept>

namespace kestrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two sticks side by side: left centred at (200, 250), right at (800, 250).
class Pointers : public ::testing::Test {
protected:
    // On the 1000 by 500 screen the boxes span x 100..300 and x 700..900, both at y 150..350,
    // which leaves a gap around x 500 where nothing is hit.
    Pointers() : canvas(scene.MakeCanvas("Canvas")) {
        left = &scene.MakeBox(canvas, "left", {-300, 0}, {200, 200});
        right = &scene.MakeBox(canvas, "right", {300, 0}, {200, 200});
        left->gameObject().AddComponent<PointerRecorder>(log);
        right->gameObject().AddComponent<PointerRecorder>(log);
    }
    // Has to stay declared before canvas: members are initialised in declaration order, and canvas
    // is bound by a call on this scene.
    UIScene scene;
    Canvas& canvas;
    RectTransform* left;
    RectTransform* right;
    EventLog log;
};

TEST_F(Pointers, SeveralFingersEachKeepTheirOwnPressAndDragTarget) {
    UISystem& ui = scene.ui;
    EXPECT_TRUE(ui.PointerDown(0, {200, 250}));
    EXPECT_TRUE(ui.PointerDown(1, {800, 250}));
    EXPECT_EQ(ui.pointersDown(), 2);
    // The drag still goes to the left stick that took the press. Its delta is measured from the
    // finger's last position: 810 - 200 = 610.
    EXPECT_TRUE(ui.PointerDrag(0, {810, 250}));  // finger 0 crosses onto the right stick
    EXPECT_TRUE(ui.PointerDrag(1, {800, 270}));
    EXPECT_TRUE(ui.PointerUp(1, {800, 270}));
    EXPECT_TRUE(ui.PointerUp(0, {810, 250}));   // released over the other stick: no click
    EXPECT_FALSE(ui.PointerUp(0, {810, 250}));  // that finger is no longer down
    // An id that never went down has no press to drag, so the call reports false and logs nothing.
    EXPECT_FALSE(ui.PointerDrag(7, {0, 0}));
    EXPECT_EQ(ui.pointersDown(), 0);
    EXPECT_THAT(log, ElementsAre("down left 0", "down right 1", "drag left 0 at 810,250 from 200,250 by 610,0",
                                 "drag right 1 at 800,270 from 800,250 by 0,20", "up right 1", "click right 1",
                                 "up left 0"));
}

TEST_F(Pointers, ClickOnlyWhenTheUpLandsOnThePressedTarget) {
    // A child image without handlers passes its events to the first handler above it.
    scene.MakeBox(*left, "leftIcon", {0, 0}, {50, 50});
    struct Case {
        const char* name;
        glm::vec2 down;
        std::vector<glm::vec2> drags;
        glm::vec2 up;
        std::vector<std::string> clicks;
    };
    // Both points of the second case, (150, 200) and (280, 330), lie inside the left box. A click
    // depends on the target being the same, not on how far the pointer moved.
    const Case cases[] = {
        {"tap", {200, 250}, {}, {200, 250}, {"click left 3"}},
        {"up elsewhere on the same target", {150, 200}, {}, {280, 330}, {"click left 3"}},
        {"up on another target", {200, 250}, {}, {800, 250}, {}},
        {"away and back", {200, 250}, {{800, 250}, {500, 250}, {210, 240}}, {210, 240}, {"click left 3"}},
        {"up over nothing", {200, 250}, {}, {500, 250}, {}},
        {"down over nothing", {500, 250}, {}, {200, 250}, {}},
        {"through the child", {200, 250}, {}, {205, 255}, {"click left 3"}},
    };
    for (const Case& c : cases) {
        log.clear();
        // The cases share pointer id 3. Each one ends with an up, so no press carries over into
        // the next.
        scene.ui.PointerDown(3, c.down);
        for (glm::vec2 d : c.drags) scene.ui.PointerDrag(3, d);
        scene.ui.PointerUp(3, c.up);
        std::vector<std::string> clicks;
        for (const std::string& line : log) {
            // Searching backwards from position 0 can only match at the start of the line, so this
            // is a prefix test.
            if (line.rfind("click", 0) == 0) clicks.push_back(line);
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST_F(Pointers, HandlersAreFoundUpwardsAndEachKindSeparately) {
    // area (down, up, drag) > button (click only) > icon (no handlers)
    RectTransform& area = scene.MakeBox(canvas, "area", {0, 0}, {200, 200});
    // This recorder handles clicks too, but the upward search for a click handler stops at the
    // button first, so the area is never found as the click target.
    area.gameObject().AddComponent<PointerRecorder>(log);
    RectTransform& button = scene.MakeBox(area, "button", {0, 0}, {100, 100});
    button.gameObject().AddComponent<ClickRecorder>(log);
    scene.MakeBox(button, "icon", {0, 0}, {50, 50});
    scene.ui.PointerDown(0, {500, 250});
    scene.ui.PointerDrag(0, {520, 250});
    scene.ui.PointerUp(0, {520, 250});
    // The area took the press, so the button's click does not fire: the up is not on the presser.
    EXPECT_THAT(log, ElementsAre("down area 0", "drag area 0 at 520,250 from 500,250 by 20,0", "up area 0"));

    // A press where only a click handler is found: that object takes the press and clicks.
    log.clear();
    // Only the component is switched off. The area can still be hit, but its handlers are no
    // longer found.
    area.gameObject().GetComponent<PointerRecorder>()->SetEnabled(false);
    scene.ui.PointerDown(0, {500, 250});
    scene.ui.PointerUp(0, {500, 250});
    EXPECT_THAT(log, ElementsAre("click button 0"));
}

TEST_F(Pointers, EnterAndExitFollowTheHoveredChain) {
    left->gameObject().AddComponent<HoverRecorder>(log);
    RectTransform& icon = scene.MakeBox(*left, "icon", {0, 0}, {50, 50});
    icon.gameObject().AddComponent<HoverRecorder>(log);
    UISystem& ui = scene.ui;
    ui.PointerMove(-1, {200, 250});  // the mouse, over the icon
    // x 150 is outside the icon, which spans 175..225, so only the icon gets an exit. The stick is
    // in both the old and the new chain and gets neither event.
    ui.PointerMove(-1, {150, 250});  // still over the stick
    ui.PointerMove(-1, {500, 250});  // over nothing
    EXPECT_THAT(log, ElementsAre("enter icon -1", "enter left -1", "exit icon -1", "exit left -1"));

    // A finger enters when it goes down and leaves when it comes up; the mouse keeps hovering.
    log.clear();
    ui.PointerDown(0, {200, 250});
    ui.PointerUp(0, {200, 250});
    // The mouse left everything in the first part, so its down brings a fresh enter. Its up brings
    // no exit.
    ui.PointerDown(-1, {150, 250});
    ui.PointerUp(-1, {150, 250});
    EXPECT_THAT(log, ElementsAre("enter icon 0", "enter left 0", "down left 0", "up left 0", "click left 0",
                                 "exit icon 0", "exit left 0", "enter left -1", "down left -1", "up left -1",
                                 "click left -1"));
}

TEST_F(Pointers, InputOffCancelsPressesAndRefusesNewOnes) {
    UISystem& ui = scene.ui;
    ui.PointerDown(0, {200, 250});
    // The cancelled press gets its up at this point, so the handler is not left in a pressed
    // state, but no click follows.
    ui.SetInputEnabled(false);
    EXPECT_FALSE(ui.PointerDown(1, {800, 250}));
    // The press has already ended, and this late up must not add a second "up left 0" to the log.
    EXPECT_FALSE(ui.PointerUp(0, {200, 250}));
    ui.SetInputEnabled(true);
    ui.PointerDown(1, {800, 250});
    ui.PointerUp(1, {800, 250});
    EXPECT_THAT(log, ElementsAre("down left 0", "up left 0", "down right 1", "up right 1", "click right 1"));
}

TEST_F(Pointers, ASecondDownOfOneFingerEndsTheFirstPressWithoutAClick) {
    scene.ui.PointerDown(0, {200, 250});
    // The left stick gets its up before the right one gets its down, so one finger never holds two
    // targets.
    scene.ui.PointerDown(0, {800, 250});
    scene.ui.PointerUp(0, {800, 250});
    EXPECT_THAT(log, ElementsAre("down left 0", "up left 0", "down right 0", "up right 0", "click right 0"));
}

// Fails on the down only, so the up and click that follow show whether the press survived the
// exception.
class Thrower : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
};

TEST_F(Pointers, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    left->gameObject().AddComponent<Thrower>();
    LogCapture capture;
    scene.ui.PointerDown(0, {200, 250});
    scene.ui.PointerUp(0, {200, 250});
    // The exception must not leave PointerDown. It ends up as one error line in the log, and the
    // press carries on as usual.
    EXPECT_EQ(capture.Count(LogLevel::Error, "[ex] boom"), 1u);
    EXPECT_THAT(log, ElementsAre("down left 0", "up left 0", "click left 0"));
}

TEST_F(Pointers, APressedTargetDestroyedBeforeTheUpIsSkipped) {
    scene.ui.PointerDown(0, {200, 250});
    scene.ui.PointerDown(1, {800, 250});
    Destroy(left->gameObject());
    scene.world.Step(0.02f);  // deleted at the end of the frame
    // The finger was still down, so the call reports true although there is no object left to
    // receive the up or a click.
    EXPECT_TRUE(scene.ui.PointerUp(0, {200, 250}));
    EXPECT_TRUE(scene.ui.PointerUp(1, {800, 250}));
    EXPECT_THAT(log, ElementsAre("down left 0", "down right 1", "up right 1", "click right 1"));
}

TEST(PointerWorlds, EachWorldHasItsOwnScreenTreeAndFingers) {
    UIScene a({1000, 500});
    UIScene b({400, 400});
    EventLog log;
    a.MakeBox(a.MakeCanvas("Canvas"), "boxA", {0, 0}, {100, 100}).gameObject().AddComponent<PointerRecorder>(log);
    // Both recorders write to one log, which makes the order of events across the two worlds
    // visible. The centre of b's screen is (200, 200).
    b.MakeBox(b.MakeCanvas("Canvas"), "boxB", {0, 0}, {100, 100}).gameObject().AddComponent<PointerRecorder>(log);
    a.ui.PointerDown(0, {500, 250});  // the centre of a's screen
    EXPECT_FALSE(b.ui.isPointerDown(0));
    EXPECT_FALSE(b.ui.PointerDown(0, {500, 250}));  // outside b's box
    b.ui.PointerDown(0, {200, 200});
    a.ui.PointerUp(0, {500, 250});
    EXPECT_THAT(log, ElementsAre("down boxA 0", "down boxB 0", "up boxA 0", "click boxA 0"));
    // Both worlds use finger 0. Releasing it in a must leave b's press alone.
    EXPECT_TRUE(b.ui.isPointerDown(0));
    EXPECT_EQ(a.ui.screenSize(), glm::vec2(1000, 500));
}

// A small on-screen stick: the knob follows the finger inside a radius, in canvas units.
class MiniStick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    // Has to be set before the first pointer event, as the handlers use it without a check.
    RectTransform* knob = nullptr;
    const UICamera* camera = nullptr;
    // Treats the press as a first drag, so the knob goes to the finger at once instead of waiting
    // for a move.
    void OnPointerDown(PointerEventData& e) override {
        camera = e.pressEventCamera;
        OnDrag(e);
    }
    void OnDrag(PointerEventData& e) override {
        glm::vec2 local;
        // When the point cannot be converted, local holds no usable value and the knob stays where
        // it is.
        if (!RectTransform::Of(gameObject()).ScreenPointToLocalPoint(e.position, local)) return;
        float length = glm::length(local);
        // Beyond 50 units the vector is shortened and its direction kept: (0, -100) times 50 / 100
        // gives (0, -50). The division is reached only for lengths above 50, so a press on the
        // exact centre does not divide by zero.
        knob->SetAnchoredPosition(length > 50 ? local * (50 / length) : local);
    }
    void OnPointerUp(PointerEventData&) override { knob->SetAnchoredPosition({0, 0}); }
};

TEST(PointerSticks, AStickOnAScaledCameraCanvasWorksInCanvasUnits) {
    UIScene scene;
    UICamera& camera = scene.ui.orthographicCamera();
    camera.viewport = {0.5f, 0, 0.5f, 1};  // the right half: centre (750, 250)
    Canvas& canvas = scene.MakeCanvas("Canvas");
    canvas.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = &camera;
    canvas.scaleFactor = 2;
    RectTransform& base = scene.MakeBox(canvas, "stick", {0, 0}, {100, 100});  // 200 px across
    MiniStick& stick = base.gameObject().AddComponent<MiniStick>();
    stick.knob = &scene.MakeBox(base, "knob", {0, 0}, {20, 20});
    stick.knob->gameObject().GetComponent<Image>()->raycastTarget = false;

    EXPECT_EQ(scene.ui.ScreenCenterOf("Canvas/stick"), glm::vec2(750, 250));
    UISystem& ui = scene.ui;
    ui.PointerDown(0, {750, 250});
    EXPECT_EQ(stick.camera, &camera);
    ui.PointerDrag(0, {810, 250});  // 60 px = 30 units
    EXPECT_NEAR(stick.knob->anchoredPosition().x, 30, 1e-4f);
    // With a scale factor of 2, 200 px are 100 units, cut to 50. On screen that is 100 px below
    // the centre, hence y 150 further down.
    ui.PointerDrag(0, {750, 50});  // 200 px down: held at the rim
    EXPECT_NEAR(stick.knob->anchoredPosition().y, -50, 1e-4f);
    EXPECT_NEAR(stick.knob->screenCenter().y, 150, 1e-3f);
    ui.PointerUp(0, {750, 50});
    EXPECT_EQ(stick.knob->anchoredPosition(), glm::vec2(0, 0));

    // The points are offsets from the centre of the named object. The call includes the release,
    // so the knob is back at zero when it returns.
    EXPECT_TRUE(ui.Drag("Canvas/stick", {0, 0}, {-40, 0}, 1));
    EXPECT_EQ(stick.knob->anchoredPosition(), glm::vec2(0, 0));  // released
    EXPECT_FALSE(ui.Drag("Canvas/stick", {150, 0}, {0, 0}, 1));  // started outside the stick
}

}  // namespace
}  // namespace kestrel::test
