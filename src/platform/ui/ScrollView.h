#pragma once
// A scrolling list that makes only the rows it shows and recycles them: rows leaving the
// window are handed to the indexes coming into it and told to reload for their new index.
//
// The component sits on the viewport (the visible window); its rows live in a child "Content"
// that moves with the scroll. Every row has the same extent along the axis (itemExtent, plus
// spacing between rows) and fills the viewport across it. Give the viewport a raycast graphic
// (an image) so presses between rows reach it.
//
// Offsets are in the viewport's own units: 0 shows index 0 at the top (vertical) or at the
// left (horizontal); the largest offset shows the last row at the bottom or right edge (0 when
// everything fits). Rows overlapping the window are active, the others are inactive and free.
//
// Input: a drag on the view or on anything in its rows (the first drag handler upwards) moves
// the content with the pointer; once it has moved more than kDragThreshold the gesture stops
// being a tap (the release clicks nothing). A mouse wheel goes through WheelAt.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/IDragHandler.h"

#include <glm/vec2.hpp>

#include <functional>
#include <vector>

namespace kestrel {

class RectTransform;
class UISystem;

class ScrollView : public Component, public IDragHandler {
public:
    enum class Axis { Vertical, Horizontal };
    static constexpr float kDragThreshold = 10;  // screen pixels from the press
    static constexpr float kWheelStep = 60;      // viewport units per wheel notch

    // Makes a row under `content`; the view positions and sizes it afterwards.
    using CreateItem = std::function<RectTransform&(RectTransform& content)>;
    // Fills a row for list index `index` (0 .. itemCount - 1).
    using ReloadItem = std::function<void(RectTransform& row, int index)>;

    // Adds the view on `viewport` with its "Content" child.
    static ScrollView& Build(RectTransform& viewport, Axis axis, float itemExtent, float spacing = 0);

    Axis axis = Axis::Vertical;
    float itemExtent = 100;
    float spacing = 0;
    CreateItem createItem;
    ReloadItem reloadItem;
    // Raised with the new offset whenever it changes (drag, wheel, SetOffset, a shorter list).
    Event<float> scrollChanged;

    int itemCount() const { return count_; }
    // Sets the number of items and reloads every shown row (the offset is kept where it still
    // fits, else moved to the largest one). A negative count is taken as 0.
    void SetItemCount(int count);
    // Reloads every shown row for its index (content changed, count the same).
    void Reload();

    float offset() const { return offset_; }
    float maxOffset() const;
    // Clamped to 0 .. maxOffset().
    void SetOffset(float offset);
    void ScrollBy(float amount) { SetOffset(offset_ + amount); }
    // The offset that puts `index` at the start of the window (clamped).
    void ScrollToIndex(int index);
    // The x (horizontal) or y (vertical) of the content inside the viewport: -offset or +offset.
    float contentPosition() const;

    // The row showing `index`, or null when that index is not shown.
    RectTransform* ItemAt(int index) const;
    // The index a row shows, or -1 when the row is free or not one of this view's.
    int IndexOf(const RectTransform& row) const;
    // First and last index shown (-1, -1 when nothing is).
    int firstShown() const { return first_; }
    int lastShown() const { return last_; }
    // Rows made so far (shown and free): bounded by what fits, not by the item count.
    int rowsMade() const { return static_cast<int>(rows_.size()); }
    RectTransform& content() const;
    RectTransform& viewport() const;

    // The wheel: scrolls the topmost view under the screen point by `notches` (positive = down
    // or right, i.e. towards the end of the list). False when no view is there.
    static bool WheelAt(UISystem& ui, glm::vec2 screenPoint, float notches);

    void OnDrag(PointerEventData& eventData) override;
    void LateUpdate() override;

private:
    struct Row {
        Ref<RectTransform> rect;
        int index = -1;
    };
    float viewportExtent() const;
    float stride() const { return itemExtent + spacing; }
    // Places the content, frees rows that left the window and fills the ones that came in;
    // `reloadAll` also reloads rows that kept their index.
    void Refresh(bool reloadAll);
    void PlaceRow(RectTransform& row, int index) const;

    Ref<RectTransform> content_;
    std::vector<Row> rows_;
    int count_ = 0;
    float offset_ = 0;
    int first_ = -1, last_ = -1;
    float laidOutExtent_ = -1;
};

}  // namespace kestrel
