#pragma once
// A rectangle on the screen: x, y is the bottom-left corner (screen y points up), as in the UI.
// A camera's viewport is normalised (0..1 of the screen); pixel rects are in pixels.
#include <glm/vec2.hpp>

namespace kestrel {

struct ViewRect {
    float x = 0;
    float y = 0;
    float width = 1;
    float height = 1;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }

    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

}  // namespace kestrel
