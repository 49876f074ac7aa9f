#pragma once
// One convex piece of a collider on the ground plane: a circle or a rotated rectangle.
// Colliders describe themselves in world coordinates; the physics world turns that into the
// frame of the body that carries them.
#include <glm/vec2.hpp>

namespace kestrel {

struct GroundShape {
    enum class Kind { Circle, Box };

    Kind kind = Kind::Circle;
    glm::vec2 center{0.0f};       // (x, z)
    float angle = 0;              // boxes: ground-plane angle, as GroundPose
    glm::vec2 halfExtents{0.0f};  // boxes
    float radius = 0;             // circles

    static GroundShape Circle(glm::vec2 center, float radius);
    static GroundShape Box(glm::vec2 center, glm::vec2 halfExtents, float angle);

    bool NearlyEquals(const GroundShape& other, float tolerance) const;
};

}  // namespace kestrel
