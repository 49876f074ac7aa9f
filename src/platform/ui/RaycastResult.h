#pragma once
// One graphic under a screen point, as UISystem::RaycastAll reports it (topmost first).
// Valid until the end of the frame: raw pointers, never to be kept across frames.
#include <glm/vec2.hpp>

namespace kestrel {

class Canvas;
class GameObject;
class Graphic;
class UICamera;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;          // the graphic's nearest canvas
    const UICamera* camera = nullptr;  // null for overlay canvases
    int sortingOrder = 0;
    int depth = 0;  // place in drawing order; greater is drawn later
    glm::vec2 screenPosition{0, 0};

    bool isValid() const { return gameObject != nullptr; }
};

}  // namespace kestrel
