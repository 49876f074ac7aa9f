#pragma once
// A sprite (by key; the renderer owns the pictures) tinted by the colour. A filled image shows
// fillAmount of itself: a bar (horizontal, vertical) or a pie (radial 360) from fillOrigin.
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"

#include <string>

namespace kestrel {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial 360: 0 bottom, 1 right,
    // 2 top, 3 left.
    enum FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    std::string sprite;  // empty: a plain rectangle of the colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = Bottom;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to [0, 1]

    // Where a sprite of this width / height ratio is drawn inside `rect`: the whole rect, or
    // with preserveAspect the largest centred rect of the sprite's shape.
    UIRect DrawRect(const UIRect& rect, float spriteAspect) const;

private:
    float fillAmount_ = 1;
};

}  // namespace kestrel
