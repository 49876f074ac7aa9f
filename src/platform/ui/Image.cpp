/*
 * Clamps an image's fill and fits its sprite inside a rectangle, centred and with its proportions
 * kept.
 */
#include "platform/ui/Image.h"

#include <algorithm>

namespace kestrel {

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

UIRect Image::DrawRect(const UIRect& rect, float spriteAspect) const {
    if (!preserveAspect || spriteAspect <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    float rectAspect = rect.width / rect.height;
    UIRect out = rect;
    if (spriteAspect > rectAspect) {
        out.height = rect.width / spriteAspect;
        out.y = rect.y + (rect.height - out.height) * 0.5f;
    } else {
        // Sprite aspect 1 in a 200x100 rectangle gives width 100, shifted right by 50.
        out.width = rect.height * spriteAspect;
        out.x = rect.x + (rect.width - out.width) * 0.5f;
    }
    return out;
}

}  // namespace kestrel
