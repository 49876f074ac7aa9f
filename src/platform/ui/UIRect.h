#pragma once
// An axis-aligned rectangle: x, y is the corner with the smallest coordinates.
#include <glm/vec2.hpp>

namespace kestrel {

struct UIRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static UIRect MinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Min edges inside, max edges outside, so two rects sharing an edge never both hold a point.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }

    friend bool operator==(const UIRect&, const UIRect&) = default;
};

}  // namespace kestrel
