#pragma once
// Something drawn in a UI tree (Image, Text): a colour and whether it catches pointers.
// Its rectangle is the object's RectTransform (added with the graphic when missing).
#include "platform/base/Color.h"
#include "platform/core/Component.h"

namespace kestrel {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }

    // Hit-tested by pointers (see UISystem); events then go to handlers on it or above it.
    bool raycastTarget = true;

    RectTransform& rectTransform() const;
    // Nearest canvas on this object or above, or null.
    Canvas* canvas() const;
    // The colour's alpha times the visibility groups' alpha.
    float drawnAlpha() const;

    void Awake() override;

private:
    Color color_ = Color::White();
};

}  // namespace kestrel
