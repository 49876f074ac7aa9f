/*
 * Shows a window onto a list of equally long rows, using row objects only for the indexes in view.
 * Changes of count, offset or window size end in Refresh, which clamps the offset, moves the
 * content, finds the range shown, frees rows outside it and reuses or creates rows for the indexes
 * coming in. Drags and the wheel go through SetOffset, which raises scrollChanged once the rows
 * are in place. Set createItem and reloadItem before giving the view a count, since rows are made
 * and filled through them.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

ScrollView& ScrollView::Build(RectTransform& viewport, Axis axis, float itemExtent, float spacing) {
    RectTransform& content = viewport.CreateChild("Content");
    // The content starts at the viewport's top-left corner and grows down or right.
    content.SetAnchors({0, 1}, {0, 1});
    content.SetPivot({0, 1});
    content.SetAnchoredPosition({0, 0});
    ScrollView& view = viewport.gameObject().AddComponent<ScrollView>();
    view.axis = axis;
    // The lower limits keep the stride above zero, which Refresh divides by.
    view.itemExtent = std::max(1.0f, itemExtent);
    view.spacing = std::max(0.0f, spacing);
    view.content_ = Ref<RectTransform>(&content);
    // The count is still 0, so this sizes the content and records the window without making rows.
    view.Refresh(false);
    return view;
}

RectTransform& ScrollView::content() const {
    return *content_;
}
RectTransform& ScrollView::viewport() const {
    return RectTransform::Of(gameObject());
}

float ScrollView::viewportExtent() const {
    glm::vec2 size = viewport().size();
    return axis == Axis::Vertical ? size.y : size.x;
}

// There is one gap fewer than there are rows: 10 rows of 100 with spacing 10 take 1090, and a
// window of 400 leaves 690.
float ScrollView::maxOffset() const {
    if (count_ <= 0) return 0;
    const float total = float(count_) * itemExtent + float(count_ - 1) * spacing;
    return std::max(0.0f, total - viewportExtent());
}

void ScrollView::SetItemCount(int count) {
    const float before = offset_;
    count_ = std::max(0, count);
    Refresh(true);  // clamps the offset to the new length
    // Refresh raises no event itself, so a shorter list that moved the offset is reported here.
    if (offset_ != before) scrollChanged.Invoke(offset_);
}

void ScrollView::Reload() {
    Refresh(true);
}

void ScrollView::SetOffset(float offset) {
    const float clamped = std::clamp(offset, 0.0f, maxOffset());
    // Also ends the recursion when a scrollChanged handler sets the same offset again.
    if (clamped == offset_) return;
    offset_ = clamped;
    Refresh(false);
    scrollChanged.Invoke(offset_);
}

void ScrollView::ScrollToIndex(int index) {
    SetOffset(float(std::max(0, index)) * stride());
}

// With y up, a positive y lifts the content and brings later rows into view; horizontally the
// content has to move left.
float ScrollView::contentPosition() const {
    return axis == Axis::Vertical ? offset_ : -offset_;
}

// Free rows carry index -1, so a negative index is refused rather than matched to one of them.
RectTransform* ScrollView::ItemAt(int index) const {
    for (const Row& row : rows_)
        if (row.index == index && index >= 0 && row.rect) return row.rect.get();
    return nullptr;
}

int ScrollView::IndexOf(const RectTransform& rect) const {
    for (const Row& row : rows_)
        if (row.rect.get() == &rect) return row.index;
    return -1;
}

// Across the axis the anchors stretch the row over the content and the size delta is 0. Along it
// the row starts index strides from the content's top-left corner, downwards or to the right.
void ScrollView::PlaceRow(RectTransform& row, int index) const {
    const float at = float(index) * stride();
    if (axis == Axis::Vertical) {
        row.SetAnchors({0, 1}, {1, 1});
        row.SetPivot({0, 1});
        row.SetSizeDelta({0, itemExtent});
        row.SetAnchoredPosition({0, -at});
    } else {
        row.SetAnchors({0, 0}, {0, 1});
        row.SetPivot({0, 1});
        row.SetSizeDelta({itemExtent, 0});
        row.SetAnchoredPosition({at, 0});
    }
}

void ScrollView::Refresh(bool reloadAll) {
    if (!content_) return;
    const float window = viewportExtent();
    // LateUpdate compares against this to notice a resize.
    laidOutExtent_ = window;
    offset_ = std::clamp(offset_, 0.0f, maxOffset());

    // The content spans the whole list along the axis and the viewport across it.
    const float total = count_ > 0 ? float(count_) * itemExtent + float(count_ - 1) * spacing : 0;
    RectTransform& content = *content_;
    if (axis == Axis::Vertical) {
        content.SetAnchors({0, 1}, {1, 1});
        content.SetSizeDelta({0, total});
        content.SetAnchoredPosition({0, offset_});
    } else {
        content.SetAnchors({0, 0}, {0, 1});
        content.SetSizeDelta({total, 0});
        content.SetAnchoredPosition({-offset_, 0});
    }

    // Rows overlapping [offset, offset + window).
    if (count_ > 0 && window > 0) {
        // With stride 110, offset 250 and window 400, first is floor(2.27) = 2 and last is
        // ceil(5.91) - 1 = 5. A row counts together with the spacing after it, so one stays active
        // while only its gap is in view.
        first_ = std::clamp(int(std::floor(offset_ / stride())), 0, count_ - 1);
        // A row whose start is at or past the window's end is not shown.
        last_ = std::clamp(int(std::ceil((offset_ + window) / stride())) - 1, first_, count_ - 1);
    } else {
        first_ = last_ = -1;
    }

    // Rows are freed before the range is filled, so those that just left can serve the indexes
    // coming in.
    for (Row& row : rows_) {
        if (row.index >= 0 && (row.index < first_ || row.index > last_)) {
            row.index = -1;
            if (row.rect) row.rect->gameObject().SetActive(false);
        }
    }
    if (first_ < 0) return;
    for (int index = first_; index <= last_; ++index) {
        RectTransform* shown = ItemAt(index);
        bool fresh = false;
        if (!shown) {
            auto free =
                std::find_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.index < 0 && r.rect; });
            if (free == rows_.end()) {
                if (!createItem) return;
                RectTransform& made = createItem(content);
                rows_.push_back(Row{Ref<RectTransform>(&made), -1});
                // push_back may move the storage, so the iterator is taken again.
                free = rows_.end() - 1;
            }
            free->index = index;
            shown = free->rect.get();
            shown->gameObject().SetActive(true);
            fresh = true;
        }
        // Rows that kept their index are placed too, but their content is reloaded only when
        // reloadAll asks for it.
        PlaceRow(*shown, index);
        if ((fresh || reloadAll) && reloadItem) reloadItem(*shown, index);
    }
}

void ScrollView::OnDrag(PointerEventData& eventData) {
    RectTransform& view = viewport();
    // Both ends of the movement are converted to viewport units, so the content keeps up with the
    // pointer at any canvas scale: at scale 2, a drag of 30 pixels scrolls by 15. If the viewport
    // is collapsed the drag is ignored.
    glm::vec2 now{}, before{};
    if (!view.ScreenPointToLocalPoint(eventData.position, now) ||
        !view.ScreenPointToLocalPoint(eventData.position - eventData.delta, before))
        return;
    // Measured in pixels from the press, not from the last event. Smaller movements still scroll
    // but leave the click alive, and moving back to the press point does not restore a click
    // already cleared.
    const glm::vec2 moved = eventData.position - eventData.pressPosition;
    if (std::abs(axis == Axis::Vertical ? moved.y : moved.x) > kDragThreshold)
        eventData.eligibleForClick = false;
    // The content follows the finger: up (vertical) or left (horizontal) shows later rows.
    const glm::vec2 local = now - before;
    ScrollBy(axis == Axis::Vertical ? local.y : -local.x);
}

// The loop decides on its first hit and never reaches a second. A result of true means a view took
// the wheel, even if it was already at its end and did not move.
bool ScrollView::WheelAt(UISystem& ui, glm::vec2 screenPoint, float notches) {
    for (const RaycastResult& hit : ui.RaycastAll(screenPoint)) {
        // Only the topmost hit counts: the wheel does not scroll a list hidden under a popup.
        ScrollView* view = hit.gameObject ? hit.gameObject->GetComponentInParent<ScrollView>() : nullptr;
        if (!view || !view->enabled()) return false;
        view->ScrollBy(notches * kWheelStep);
        return true;
    }
    return false;
}

// Comparing the extent each frame picks up a resize from any cause; rows that stay in view are
// placed again but not reloaded.
void ScrollView::LateUpdate() {
    // The viewport was resized (screen size, layout): more or fewer rows fit now.
    if (viewportExtent() != laidOutExtent_) Refresh(false);
}

}  // namespace kestrel
