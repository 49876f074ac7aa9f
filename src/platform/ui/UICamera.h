#pragma once
// One of the two cameras a screen-space-camera canvas can be drawn through. The UI tree only
// needs where on screen the camera draws (its viewport) and whether it is on; the camera's
// projection is the renderer's business. Owned by the UISystem of the world.
#include "platform/ui/UIRect.h"

#include <glm/vec2.hpp>

#include <string>
#include <utility>

namespace kestrel {

class UICamera {
public:
    UICamera(std::string cameraName, bool isOrthographic) : name(std::move(cameraName)), orthographic(isOrthographic) {}
    UICamera(const UICamera&) = delete;
    UICamera& operator=(const UICamera&) = delete;

    std::string name;
    bool orthographic;
    // Canvases of an inactive camera are neither drawn nor hit.
    bool active = true;
    // Cameras with a greater depth draw later, on top.
    float depth = 0;
    // Normalised to the screen: (0, 0, 1, 1) is the whole screen.
    UIRect viewport{0, 0, 1, 1};

    UIRect PixelRect(glm::vec2 screenSize) const {
        return {viewport.x * screenSize.x, viewport.y * screenSize.y, viewport.width * screenSize.x,
                viewport.height * screenSize.y};
    }
};

}  // namespace kestrel
