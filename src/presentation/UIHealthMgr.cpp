/*
 * Creates one health bar per character and lays the visible ones out without overlap where it can.
 * InstantiateHealth records owner and bar as a pair in bars_, which both lookup and layout walk.
 * Each late update Declutter places the bars at their true positions, ranks them by closeness to
 * the local hero's bar, then gives out space in that order. Bars that find their space taken are
 * shrunk and tried at nearby offsets.
 */
#include "presentation/UIHealthMgr.h"

#include "battle/GameManager.h"
#include "character/PlayerManager.h"
#include "platform/base/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "presentation/UIHealth.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

UIHealth* UIHealthMgr::HealthOf(const PlayerManager& player) {
    auto* manager = player.world().FindObjectOfType<UIHealthMgr>(true);
    return manager ? manager->Find(player) : nullptr;
}

// Owners are matched by address, so a pair whose character is gone reads as null and can't match.
UIHealth* UIHealthMgr::Find(const PlayerManager& player) const {
    for (const auto& [owner, bar] : bars_)
        if (owner.get() == &player) return bar.get();
    return nullptr;
}

void UIHealthMgr::Start() {
    if (!myCanvas) myCanvas = gameObject().GetComponent<CanvasGroup>();
    SetVisible(false);
    RectTransform* panel = healthPanelRect.get();
    if (Canvas* target = canvasTarget.get(); panel && target) {
        glm::vec2 size = RectTransform::Of(target->gameObject()).size();
        screenWidth = size.x;
        screenHeight = size.y;
        // Bars turn viewport shares into panel units, so the panel needs the canvas's size for
        // them to land over their characters.
        panel->SetSize(size);
    }
    if (GameManager* game = GameManager::Of(world()))
        game->OnGameStart.Add([self = Ref<UIHealthMgr>(this)](bool) {
            if (self) self->SetVisible(true);
        });
}

namespace {

// The space a bar takes in the panel, around its anchor: the bar with its name line above, or,
// crowded, the bar alone and smaller.
struct Box {
    glm::vec2 min, max;
    // The comparisons are strict, so boxes that merely share an edge don't overlap.
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// Reaches further up than down, 60 against 23, to leave room for the name. At scale 0.65 the box
// is 143 wide and about 54 high.
Box FullBox(glm::vec2 at, float scale) {
    return {at + glm::vec2(-110, -23) * scale, at + glm::vec2(110, 60) * scale};
}

// At scale 0.65 the factor is 0.52, which makes the box about 111 wide and 24 high.
Box CrowdedBox(glm::vec2 at, float scale) {
    const float s = scale * UIHealth::kCrowdedScale;
    return {at + glm::vec2(-107, -23) * s, at + glm::vec2(107, 23) * s};
}

}  // namespace

void UIHealthMgr::LateUpdate() {
    Declutter();
}

void UIHealthMgr::Declutter() {
    struct Entry {
        UIHealth* bar;
        float priority;
    };
    std::vector<Entry> shown;
    const UIHealth* mine = nullptr;
    for (const auto& [owner, ref] : bars_) {
        UIHealth* bar = ref.get();
        const PlayerManager* player = owner.get();
        // Bars that are hidden or inactive, or whose character is, take no space and push no other
        // bar aside.
        if (!bar || !player || !bar->gameObject().activeInHierarchy() || !bar->Visible() ||
            !player->gameObject().activeInHierarchy())
            continue;
        // Last frame's nudge is cleared and the anchor computed afresh, so the layout starts from
        // where the characters are now.
        bar->nudge = {};
        bar->Place();
        shown.push_back({bar, 0});
        if (bar->isMine) mine = bar;
    }
    const glm::vec2 centre = mine ? mine->anchorPosition : glm::vec2(0.0f);
    // No distance is below 0, so -1 puts the local hero's bar first. Without that bar, closeness
    // is measured from the panel's centre.
    for (Entry& e : shown) e.priority = e.bar == mine ? -1.0f : glm::distance(e.bar->anchorPosition, centre);
    // Stable, so bars at equal distance keep their creation order and don't trade places from
    // frame to frame.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Entry& a, const Entry& b) { return a.priority < b.priority; });

    std::vector<Box> taken;
    auto free = [&](const Box& box) {
        return std::none_of(taken.begin(), taken.end(), [&](const Box& t) { return t.Overlaps(box); });
    };
    for (const Entry& e : shown) {
        UIHealth& bar = *e.bar;
        const Box full = FullBox(bar.anchorPosition, scale);
        // The local hero's bar is taken as it is, without a test, so it is neither shrunk nor
        // moved.
        if (&bar == mine || free(full)) {
            bar.SetCrowded(false);
            taken.push_back(full);
            continue;
        }
        bar.SetCrowded(true);
        // The places just above and just below each bar in the way, in the bar's own column or
        // in the columns beside it, the nearest first (a step sideways counts a quarter).
        const Box here = CrowdedBox(bar.anchorPosition, scale);
        const float height = here.max.y - here.min.y, width = here.max.x - here.min.x;
        std::vector<glm::vec2> offsets;
        for (float dx : {0.0f, -(width + kCrowdGap), width + kCrowdGap}) {
            offsets.push_back({dx, 0});
            for (const Box& t : taken) {
                // A taken box that doesn't reach into this column sideways can't block it, so it
                // offers no place above or below itself.
                if (t.min.x >= here.max.x + dx || here.min.x + dx >= t.max.x) continue;
                // Brings the bar's lower edge to kCrowdGap above the taken box: with its top at 40
                // and the bar's bottom at 10, the bar moves up 32 and starts at 42.
                offsets.push_back({dx, t.max.y - here.min.y + kCrowdGap});
                offsets.push_back({dx, t.min.y - here.max.y - kCrowdGap});
            }
        }
        // A full step sideways of about 113 units costs about 28, so the next column wins once the
        // move up or down would be longer than that.
        auto cost = [](glm::vec2 d) { return std::fabs(d.y) + 0.25f * std::fabs(d.x); };
        std::stable_sort(offsets.begin(), offsets.end(),
                         [&](glm::vec2 a, glm::vec2 b) { return cost(a) < cost(b); });
        glm::vec2 nudge{0.0f};
        for (glm::vec2 d : offsets) {
            // The limit applies to height alone: 3.5 times about 24 allows some 84 units up or
            // down.
            if (std::fabs(d.y) > kMaxCrowdNudge * height) continue;
            if (free(CrowdedBox(bar.anchorPosition + d, scale))) {
                nudge = d;
                break;
            }
        }
        // Still zero if no offset was free, which leaves the bar overlapping at its own place. Its
        // box is recorded either way, so later bars avoid it.
        bar.nudge = nudge;
        taken.push_back(CrowdedBox(bar.anchorPosition + nudge, scale));
        bar.Place();
    }
}

void UIHealthMgr::SetVisible(bool visible) {
    if (CanvasGroup* group = myCanvas.get()) {
        group->SetAlpha(visible ? 1.0f : 0.0f);
        group->blocksRaycasts = false;
    }
}

// Returns null, after logging, when no template is set. The scale is applied here once, and
// crowding later multiplies it.
UIHealth* UIHealthMgr::InstantiateHealth(PlayerManager& player) {
    if (!healthTemplate) {
        Log::Error("Missing health bar template for {0}", player.gameObject().name);
        return nullptr;
    }
    RectTransform& parent = healthPanelRect ? *healthPanelRect.get() : RectTransform::Of(gameObject());
    UIHealth& bar = healthTemplate(parent);
    bar.healthBarPanel = parent;
    bar.panelSize = parent.size();
    bar.objectToFollow = player.gameObject();
    bar.transform().SetLocalScale({scale, scale, 1});
    bar.Initiate(player);
    bars_.emplace_back(Ref<PlayerManager>(player), Ref<UIHealth>(bar));
    return &bar;
}

}  // namespace kestrel
