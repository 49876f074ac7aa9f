#include "platform/ui/ScrollView.h"

#include "UIScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestrel::test {
namespace {

// A 400 x 300 window in the middle of a 1000 x 500 screen; rows remember the index they show.
struct ScrollFixture : ::testing::Test {
    UIScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas");
    std::map<const RectTransform*, int> filled;
    int reloads = 0;

    ScrollView& Make(ScrollView::Axis axis, float extent = 100, float spacing = 0) {
        RectTransform& viewport = scene.MakeBox(canvas, "View", {0, 0}, {400, 300});
        ScrollView& view = ScrollView::Build(viewport, axis, extent, spacing);
        view.createItem = [](RectTransform& content) -> RectTransform& {
            RectTransform& row = content.CreateChild("Row");
            row.gameObject().AddComponent<Image>();
            return row;
        };
        view.reloadItem = [this](RectTransform& row, int index) {
            filled[&row] = index;
            ++reloads;
        };
        return view;
    }

    // Every shown row shows what it was last filled with, and sits where its index belongs.
    void ExpectRowsConsistent(const ScrollView& view) {
        for (int i = view.firstShown(); i >= 0 && i <= view.lastShown(); ++i) {
            RectTransform* row = view.ItemAt(i);
            ASSERT_NE(row, nullptr) << i;
            EXPECT_EQ(filled[row], i);
            EXPECT_TRUE(row->gameObject().activeSelf());
        }
    }
};

TEST_F(ScrollFixture, VerticalListAtBothEnds) {
    ScrollView& view = Make(ScrollView::Axis::Vertical, 100, 0);
    view.SetItemCount(10);
    // Top: rows 0..2 fill the 300-unit window exactly, and no more are made.
    EXPECT_EQ(view.firstShown(), 0);
    EXPECT_EQ(view.lastShown(), 2);
    EXPECT_EQ(view.rowsMade(), 3);
    EXPECT_FLOAT_EQ(view.maxOffset(), 700);
    ExpectRowsConsistent(view);
    // Row 0's top edge is the window's top edge (screen y 400).
    EXPECT_FLOAT_EQ(view.ItemAt(0)->worldRect().max().y, 400);

    // Past the end is clamped: the last row sits at the bottom edge.
    view.SetOffset(5000);
    EXPECT_FLOAT_EQ(view.offset(), 700);
    EXPECT_EQ(view.firstShown(), 7);
    EXPECT_EQ(view.lastShown(), 9);
    EXPECT_EQ(view.ItemAt(0), nullptr);
    EXPECT_FLOAT_EQ(view.ItemAt(9)->worldRect().min().y, 100);
    ExpectRowsConsistent(view);
    // Half a row off: four rows overlap the window, still made from a handful.
    view.SetOffset(650);
    EXPECT_EQ(view.firstShown(), 6);
    EXPECT_EQ(view.lastShown(), 9);
    EXPECT_LE(view.rowsMade(), 4);
    ExpectRowsConsistent(view);
    view.SetOffset(-20);
    EXPECT_FLOAT_EQ(view.offset(), 0);
    EXPECT_EQ(view.firstShown(), 0);
}

TEST_F(ScrollFixture, FewerRowsThanFitAndEmpty) {
    ScrollView& view = Make(ScrollView::Axis::Vertical, 100, 10);
    view.SetItemCount(2);
    EXPECT_FLOAT_EQ(view.maxOffset(), 0);
    EXPECT_EQ(view.lastShown(), 1);
    EXPECT_EQ(view.rowsMade(), 2);
    view.ScrollBy(100);  // nothing to scroll
    EXPECT_FLOAT_EQ(view.offset(), 0);
    ExpectRowsConsistent(view);

    view.SetItemCount(0);
    EXPECT_EQ(view.firstShown(), -1);
    EXPECT_EQ(view.ItemAt(0), nullptr);
    for (const auto& [row, index] : filled) EXPECT_FALSE(row->gameObject().activeSelf());
}

TEST_F(ScrollFixture, ReloadWithAnotherCountRecyclesAndClamps) {
    ScrollView& view = Make(ScrollView::Axis::Vertical);
    float lastChange = -1;
    view.scrollChanged.Add([&](float offset) { lastChange = offset; });
    view.SetItemCount(100);
    view.SetOffset(99999);
    EXPECT_FLOAT_EQ(lastChange, 9700);
    const int made = view.rowsMade();

    // A shorter list moves the window to its new end and reloads every shown row.
    reloads = 0;
    view.SetItemCount(5);
    EXPECT_FLOAT_EQ(view.offset(), 200);
    EXPECT_FLOAT_EQ(lastChange, 200);
    EXPECT_EQ(view.firstShown(), 2);
    EXPECT_EQ(view.lastShown(), 4);
    EXPECT_EQ(reloads, 3);
    EXPECT_EQ(view.rowsMade(), made);
    ExpectRowsConsistent(view);

    // The same count again: rows keep their index but are filled again.
    reloads = 0;
    view.Reload();
    EXPECT_EQ(reloads, 3);
    // Scrolling through the whole of a long list never makes more rows than fit plus one.
    view.SetItemCount(1000);
    for (float o = 0; o < 100000; o += 37) view.SetOffset(o);
    EXPECT_LE(view.rowsMade(), 4);
    ExpectRowsConsistent(view);
}

TEST_F(ScrollFixture, HorizontalDragAndWheel) {
    ScrollView& view = Make(ScrollView::Axis::Horizontal, 150, 50);
    view.SetItemCount(6);  // 6 * 150 + 5 * 50 = 1150 long, window 400
    EXPECT_FLOAT_EQ(view.maxOffset(), 750);
    EXPECT_EQ(view.lastShown(), 1);
    // Row 1 starts 200 units right of the window's left edge (screen x 300).
    EXPECT_FLOAT_EQ(view.ItemAt(1)->worldRect().min().x, 500);
    EXPECT_FLOAT_EQ(view.contentPosition(), 0);

    // Dragging left by 200 shows later rows.
    EXPECT_TRUE(scene.ui.Drag("Canvas/View", {100, 0}, {-100, 0}));
    EXPECT_FLOAT_EQ(view.offset(), 200);
    EXPECT_FLOAT_EQ(view.contentPosition(), -200);
    EXPECT_FLOAT_EQ(view.ItemAt(1)->worldRect().min().x, 300);
    ExpectRowsConsistent(view);
    // Dragging right past the start stops at 0.
    scene.ui.Drag("Canvas/View", {-100, 0}, {400, 0});
    EXPECT_FLOAT_EQ(view.offset(), 0);

    EXPECT_TRUE(ScrollView::WheelAt(scene.ui, {500, 250}, 2));
    EXPECT_FLOAT_EQ(view.offset(), 2 * ScrollView::kWheelStep);
    EXPECT_FALSE(ScrollView::WheelAt(scene.ui, {50, 50}, 2));  // outside the view
    EXPECT_FLOAT_EQ(view.offset(), 2 * ScrollView::kWheelStep);
}

TEST_F(ScrollFixture, DragStartedOnARowButtonScrollsWithoutClicking) {
    ScrollView& view = Make(ScrollView::Axis::Vertical);
    int clicks = 0;
    view.createItem = [&](RectTransform& content) -> RectTransform& {
        RectTransform& row = content.CreateChild("Row");
        row.gameObject().AddComponent<Image>();
        row.gameObject().AddComponent<Button>().onClick.Add([&] { ++clicks; });
        return row;
    };
    view.SetItemCount(10);
    const glm::vec2 centre = view.ItemAt(1)->screenCenter();

    // A tap on the row's button clicks it.
    scene.ui.PointerDown(7, centre);
    scene.ui.PointerUp(7, centre);
    EXPECT_EQ(clicks, 1);
    // A drag that starts on it scrolls, and its release over the same button clicks nothing.
    scene.ui.PointerDown(7, centre);
    scene.ui.PointerDrag(7, centre + glm::vec2{0, 40});
    scene.ui.PointerDrag(7, centre + glm::vec2{0, 5});
    scene.ui.PointerUp(7, centre + glm::vec2{0, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(view.offset(), 5);
    // A wobble under the threshold is still a tap.
    scene.ui.PointerDown(7, centre);
    scene.ui.PointerDrag(7, centre + glm::vec2{0, 4});
    scene.ui.PointerUp(7, centre + glm::vec2{0, 4});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ScrollFixture, ResizedViewportShowsMoreRows) {
    ScrollView& view = Make(ScrollView::Axis::Vertical);
    view.SetItemCount(10);
    EXPECT_EQ(view.lastShown(), 2);
    view.viewport().SetSizeDelta({400, 450});
    view.LateUpdate();
    EXPECT_EQ(view.lastShown(), 4);
    ExpectRowsConsistent(view);
}

}  // namespace
}  // namespace kestrel::test
