#pragma once
// A half line: origin plus t * direction (direction of unit length), t >= 0.
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <optional>

namespace kestrel {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }

    // Where the ray meets the horizontal plane y = height; none when it runs parallel to it or
    // away from it. Used to turn a pointer on the screen into a point on the ground.
    std::optional<glm::vec3> IntersectHorizontalPlane(float height = 0.0f) const {
        if (std::fabs(direction.y) < 1e-6f) return std::nullopt;
        float t = (height - origin.y) / direction.y;
        if (t < 0) return std::nullopt;
        return GetPoint(t);
    }
};

}  // namespace kestrel
