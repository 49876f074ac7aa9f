#pragma once
// The rectangle of a UI element, laid out inside its parent's rectangle:
//   anchors (min, max) are fractions of the parent's rect; equal anchors pin a point, different
//   ones stretch. size = parent size * (anchorMax - anchorMin) + sizeDelta.
//   The pivot is the fraction of the element's own rect that sits at
//   anchor point + anchoredPosition, where the anchor point is the anchors' rect lerped by pivot.
//   rect() is in the element's own units with the pivot at the origin.
// The rect of a root screen-space canvas is the screen (or its camera's viewport) in canvas
// units (pixels / scale factor). Screen coordinates are pixels from the bottom-left corner, y up.
// Rotation and scale come from the Transform (its local rotation and scale); the layout writes
// the Transform's local x, y (the pivot's place in the parent's rect), and a change made to them
// directly is taken into anchoredPosition, so both always describe the same place.
// Geometry is computed from the tree when asked, so it is never stale.
#include "platform/core/Component.h"
#include "platform/ui/UIRect.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include <array>
#include <string>

namespace kestrel {

class Canvas;
class GameObject;

class RectTransform : public Component {
public:
    // The object's RectTransform, added when it has none.
    static RectTransform& Of(GameObject& object);

    // A new child object of this one (same scene) with a RectTransform, anchored at the centre.
    RectTransform& CreateChild(std::string name);

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const;
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    // Sets sizeDelta so that the rect has this size with the current anchors.
    void SetSize(glm::vec2 size);
    // Corners of the rect relative to the anchors' corners (stretch layouts).
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);

    UIRect rect() const;
    glm::vec2 size() const { return rect().size(); }
    // The element's own units to screen pixels (2-D affine).
    glm::mat3 localToScreenMatrix() const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
    std::array<glm::vec2, 4> GetWorldCorners() const;
    // The screen-pixel box around the corners.
    UIRect worldRect() const;
    glm::vec2 screenCenter() const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;
    // A screen point in this rect's own units (pivot at the origin); false when the rect is
    // degenerate (scaled to zero or turned edge-on).
    bool ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint) const;
    glm::vec2 LocalPointToScreen(glm::vec2 localPoint) const;

    RectTransform* parentRect() const;
    // Nearest canvas on this object or above, or null.
    Canvas* canvas() const;

    // Writes the Transform's local x, y of this element and every element below it.
    void ApplyLayout();


private:
    struct Frame {
        UIRect rect;
        glm::mat3 toScreen;
    };
    Frame ComputeFrame() const;
    // Takes a direct change of the Transform's local x, y into anchoredPosition.
    void SyncFromTransform() const;
    // The rect and the pivot's place in the parent's rect, for a parent rect.
    UIRect RectIn(const UIRect& parentRect, glm::vec2& pivotPosition) const;
    glm::mat3 LocalLinear() const;
    Canvas* drivingCanvas() const;
    void WriteLayout(const UIRect& parentRect);

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    mutable glm::vec2 anchoredPosition_{0, 0};
    glm::vec2 sizeDelta_{100, 100};
    mutable glm::vec2 written_{0, 0};
    mutable bool hasWritten_ = false;
};

}  // namespace kestrel
