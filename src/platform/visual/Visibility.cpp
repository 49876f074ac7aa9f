#include "platform/visual/Visibility.h"

#include "platform/visual/Camera.h"
#include "platform/visual/Renderer.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace kestrel {

std::array<glm::vec4, 6> Visibility::FrustumPlanes(const glm::mat4& viewProjection) {
    // Rows of the matrix: the clip volume is -w <= x, y, z <= w.
    const glm::mat4 m = glm::transpose(viewProjection);
    return {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
}

bool Visibility::Intersects(const Bounds& bounds, const std::array<glm::vec4, 6>& planes) {
    if (bounds.empty()) return false;
    for (const glm::vec4& plane : planes) {
        // The corner furthest along the plane's normal; if even that is outside, all are.
        glm::vec3 corner(plane.x >= 0 ? bounds.max.x : bounds.min.x,
                         plane.y >= 0 ? bounds.max.y : bounds.min.y,
                         plane.z >= 0 ? bounds.max.z : bounds.min.z);
        if (glm::dot(glm::vec3(plane), corner) + plane.w < 0) return false;
    }
    return true;
}

bool Visibility::IsVisible(const Bounds& bounds, const glm::mat4& viewProjection) {
    return Intersects(bounds, FrustumPlanes(viewProjection));
}

bool Visibility::IsVisibleFrom(const Renderer& renderer, const Camera& camera, glm::vec2 screenSize) {
    return IsVisible(renderer.bounds(), camera.viewProjection(screenSize));
}

}  // namespace kestrel
