#pragma once
// Whether boxes lie in a camera's view volume. Conservative: a box that crosses a plane counts
// as visible, and one near a corner of the volume may count as visible although it is not.
#include "platform/visual/Bounds.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>

namespace kestrel {

class Camera;
class Renderer;

class Visibility {
public:
    // Left, right, bottom, top, near, far planes (a, b, c, d with a*x + b*y + c*z + d >= 0
    // inside) of the volume that `viewProjection` maps onto the OpenGL clip cube.
    static std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& viewProjection);
    static bool Intersects(const Bounds& bounds, const std::array<glm::vec4, 6>& planes);
    static bool IsVisible(const Bounds& bounds, const glm::mat4& viewProjection);
    // The renderer's world bounds against the camera's volume on a screen of that size.
    static bool IsVisibleFrom(const Renderer& renderer, const Camera& camera, glm::vec2 screenSize);
};

}  // namespace kestrel
