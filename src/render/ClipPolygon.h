#pragma once
// Clipping of convex polygons in homogeneous clip space before the divide by w: against the
// near plane (so nothing behind the eye is projected) and a guard band around the view (so
// no drawn coordinate grows without bound). Texture coordinates are carried along.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace kestrel {

struct ClipVertex {
    glm::vec4 clip;
    glm::vec2 uv;
};

class ClipPolygon {
public:
    // |x| and |y| may reach guardBand * w after clipping.
    static constexpr float kGuardBand = 2.0f;

    // Keeps the part with a*x + b*y + c*z + d*w >= 0; `out` is replaced.
    static void AgainstPlane(const std::vector<ClipVertex>& in, const glm::vec4& plane,
                             std::vector<ClipVertex>& out);
    // Near plane (z >= -w) and the guard band; the result may be empty. `scratch` avoids
    // allocations across calls.
    static void ToView(std::vector<ClipVertex>& polygon, std::vector<ClipVertex>& scratch);
};

}  // namespace kestrel
