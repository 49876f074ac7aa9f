#pragma once
// What a pointer handler is told. Screen positions are pixels from the bottom-left corner,
// y up. Finger ids are the caller's: touches count from 0, the mouse uses negative ids.
#include "platform/ui/RaycastResult.h"

#include <glm/vec2.hpp>

namespace kestrel {

class GameObject;
class UICamera;

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0, 0};
    glm::vec2 pressPosition{0, 0};
    glm::vec2 delta{0, 0};  // since the previous event of this pointer
    // The camera of the canvas that was hit at the press / now; null for overlay canvases.
    const UICamera* pressEventCamera = nullptr;
    const UICamera* enterEventCamera = nullptr;
    // The topmost graphic under the pointer for this event (gameObject null when none).
    RaycastResult pointerCurrentRaycast;
    // The object that took the press (a down or click handler) and the one taking drags.
    GameObject* pointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
    bool isDown = false;  // the pointer is down (false in the up event)
    // True from the press on; a drag handler that turns the gesture into a scroll clears it, and
    // the release then clicks nothing.
    bool eligibleForClick = true;
};

}  // namespace kestrel
