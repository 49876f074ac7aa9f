/*
 * Builds circles and boxes and compares them within a tolerance, which lets the physics world keep
 * fixtures whose shape changed by rounding.
 */
#include "platform/physics/GroundShape.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace kestrel {

GroundShape GroundShape::Circle(glm::vec2 center, float radius) {
    GroundShape s;
    s.kind = Kind::Circle;
    s.center = center;
    s.radius = radius;
    return s;
}

GroundShape GroundShape::Box(glm::vec2 center, glm::vec2 halfExtents, float angle) {
    GroundShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.halfExtents = halfExtents;
    s.angle = angle;
    return s;
}

// Angles are compared in radians with the same tolerance as lengths. A box turned by half a turn
// counts as different although it covers the same ground.
bool GroundShape::NearlyEquals(const GroundShape& other, float tolerance) const {
    if (kind != other.kind) return false;
    if (std::abs(center.x - other.center.x) > tolerance || std::abs(center.y - other.center.y) > tolerance)
        return false;
    if (kind == Kind::Circle) return std::abs(radius - other.radius) <= tolerance;
    if (std::abs(halfExtents.x - other.halfExtents.x) > tolerance ||
        std::abs(halfExtents.y - other.halfExtents.y) > tolerance)
        return false;
    constexpr float twoPi = 2 * std::numbers::pi_v<float>;
    // Wraps the difference: 3.1 and -3.1 differ by 6.2, which becomes about -0.083.
    float d = std::fmod(angle - other.angle, twoPi);
    if (d > std::numbers::pi_v<float>) d -= twoPi;
    if (d < -std::numbers::pi_v<float>) d += twoPi;
    return std::abs(d) <= tolerance;
}

}  // namespace kestrel
