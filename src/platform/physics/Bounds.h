#pragma once
// An axis-aligned box in world space around a collider (named apart from the renderers' Bounds,
// so that code using both links one definition of each).
#include <glm/vec3.hpp>

namespace kestrel {

struct ColliderBounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
};

}  // namespace kestrel
