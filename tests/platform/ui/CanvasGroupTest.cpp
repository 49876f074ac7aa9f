/*
 * Checks how canvas groups on an object and on its ancestors combine into one alpha and two flags.
 * A table drives a chain of three nested boxes: each case puts groups on some of the levels and
 * reads the combined answer at the leaf through the static queries. The same answer is then looked
 * for in the draw list and in the hit test, so queries, drawing and input have to agree. A second
 * test covers clamping and two groups on one object.
 */
#include "UIScene.h"

#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrel::test {
namespace {

// The defaults describe a group that changes nothing. Cases fill the members by position, so
// reordering them would silently change the meaning of the table.
struct Group {
    float alpha = 1;
    bool blocks = true;
    bool interactable = true;
    bool ignoreParents = false;
    bool enabled = true;
};

struct NestingCase {
    const char* name;
    // An empty optional means that no CanvasGroup is added at that level, not that one is added
    // with default values.
    std::optional<Group> outer, middle, leaf;
    float alpha;
    bool blocks;
    bool interactable;
};

TEST(CanvasGroup, NestedGroupsMultiplyAlphaAndAndTheirFlags) {
    const NestingCase cases[] = {
        {"no groups", {}, {}, {}, 1, true, true},
        {"alphas multiply", Group{0.5f}, Group{0.5f}, {}, 0.25f, true, true},
        {"outer blocks nothing", Group{1, false}, {}, {}, 1, false, true},
        {"middle not interactable", {}, Group{1, true, false}, Group{0.8f}, 0.8f, true, false},
        {"leaf ignores parents", Group{0.5f, false, false}, {}, Group{0.6f, true, true, true}, 0.6f, true, true},
        {"middle ignores parents, leaf still counts", Group{0.1f, false, false}, Group{0.5f, true, true, true},
         Group{0.5f}, 0.25f, true, true},
        {"disabled group counts for nothing", Group{0, false, false, false, false}, {}, {}, 1, true, true},
    };
    for (const NestingCase& c : cases) {
        UIScene scene;
        Canvas& canvas = scene.MakeCanvas("Canvas");
        RectTransform& outer = scene.MakeBox(canvas, "outer", {0, 0}, {300, 300});
        RectTransform& middle = scene.MakeBox(outer, "middle", {0, 0}, {200, 200});
        RectTransform& leaf = scene.MakeBox(middle, "leaf", {0, 0}, {100, 100});
        auto apply = [](RectTransform& rt, const std::optional<Group>& g) {
            if (!g) return;
            auto& group = rt.gameObject().AddComponent<CanvasGroup>();
            group.SetAlpha(g->alpha);
            group.blocksRaycasts = g->blocks;
            group.interactable = g->interactable;
            group.ignoreParentGroups = g->ignoreParents;
            group.SetEnabled(g->enabled);
        };
        apply(outer, c.outer);
        apply(middle, c.middle);
        apply(leaf, c.leaf);
        const GameObject& object = leaf.gameObject();
        // When the middle group ignores its parents, the outer 0.1 drops out and the leaf still
        // multiplies in: 0.5 * 0.5 = 0.25.
        EXPECT_NEAR(CanvasGroup::AlphaOf(object), c.alpha, 1e-6f) << c.name;
        EXPECT_EQ(CanvasGroup::BlocksRaycastsOf(object), c.blocks) << c.name;
        EXPECT_EQ(CanvasGroup::InteractableOf(object), c.interactable) << c.name;
        // What is drawn and what is hit follow the same answers.
        auto* image = leaf.gameObject().GetComponent<Image>();
        // The image's own alpha multiplies with the group's, so a combined 0.25 has to be drawn as
        // 0.125.
        image->SetColor(Color(1, 1, 1, 0.5f));
        bool drawn = false;
        for (const UIDrawItem& item : scene.ui.DrawList()) {
            if (item.graphic == image) {
                drawn = true;
                EXPECT_NEAR(item.alpha, 0.5f * c.alpha, 1e-6f) << c.name;
            }
        }
        // Without this check the loop above would pass even if the image were absent from the draw
        // list.
        EXPECT_TRUE(drawn) << c.name;
        std::string top = scene.TopAt({500, 250});
        if (c.blocks) EXPECT_EQ(top, "leaf") << c.name;
        else EXPECT_NE(top, "leaf") << c.name;
    }
}

TEST(CanvasGroup, AlphaIsClampedAndTwoGroupsOnOneObjectBothCount) {
    UIScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas");
    RectTransform& box = scene.MakeBox(canvas, "box", {0, 0}, {10, 10});
    auto& a = box.gameObject().AddComponent<CanvasGroup>();
    auto& b = box.gameObject().AddComponent<CanvasGroup>();
    a.SetAlpha(1.7f);
    b.SetAlpha(-0.2f);
    EXPECT_EQ(a.alpha(), 1.0f);
    EXPECT_EQ(b.alpha(), 0.0f);
    b.SetAlpha(0.4f);
    b.interactable = false;
    // The first group is clamped to 1, so the product is 1 * 0.4. One group with interactable off
    // is enough to turn the object off.
    EXPECT_NEAR(CanvasGroup::AlphaOf(box.gameObject()), 0.4f, 1e-6f);
    EXPECT_FALSE(CanvasGroup::InteractableOf(box.gameObject()));
}

}  // namespace
}  // namespace kestrel::test
