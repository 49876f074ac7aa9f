/*
 * Draws the zone's boundary as flat quads around a circle centred on the object's own origin.
 * Build walks the circle in equal angular stretches, skips those far from the camera, and emits
 * the wash, the line and the wall for each, setting the shared style before every quad.
 * localBounds is sized from the same fields, so the two have to change together.
 */
#include "arena/ZoneEdgeRenderer.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

Bounds ZoneEdgeRenderer::localBounds() const {
    const float r = radius + outsideWidth;
    return {glm::vec3(-r, 0, -r), glm::vec3(r, wallHeight, r)};
}

void ZoneEdgeRenderer::Build(MeshBuilder& out, const ViewContext& view) const {
    // Fewer than three stretches enclose no area, and zero would divide by zero below.
    if (radius <= 0 || segments < 3) return;
    const glm::mat4& m = out.matrix();
    const glm::vec2 centre(m[3].x, m[3].z);
    const glm::vec2 eye(view.position.x, view.position.z);
    const float alpha = color().a;
    const float g = std::clamp(glow, 0.0f, 1.0f);
    const float step = 6.2831853f / float(segments);
    // The inner rim stops at the centre when the line is wider than the circle.
    const float inner = std::max(0.0f, radius - lineWidth / 2), outer = radius + lineWidth / 2;
    const float far = radius + outsideWidth;
    out.style.lit = false;
    out.style.cull = FaceCull::None;
    for (int k = 0; k < segments; ++k) {
        const float a0 = step * float(k), a1 = step * float(k + 1);
        const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        const glm::vec3 mid = (d0 + d1) * 0.5f * radius;
        if (glm::distance(centre + glm::vec2(mid.x, mid.z), eye) > drawDistance) continue;
        // The ground marks lie under what stands on the ground; the wall sorts with it.
        out.style.part = 2 * k + 1;
        out.style.orderOffset = -2;
        out.style.color = outsideColor.WithAlpha(outsideColor.a * alpha);
        out.Quad(d0 * outer + glm::vec3(0, 0.02f, 0), d0 * far + glm::vec3(0, 0.02f, 0),
                 d1 * far + glm::vec3(0, 0.02f, 0), d1 * outer + glm::vec3(0, 0.02f, 0), {0, 1, 0});
        out.style.color = lineColor.WithAlpha(lineColor.a * alpha * (0.6f + 0.4f * g));
        out.Quad(d0 * inner + glm::vec3(0, 0.04f, 0), d0 * outer + glm::vec3(0, 0.04f, 0),
                 d1 * outer + glm::vec3(0, 0.04f, 0), d1 * inner + glm::vec3(0, 0.04f, 0), {0, 1, 0});
        // Odd parts are ground marks, even ones walls: stretch 3 uses 7 and 8.
        out.style.part = 2 * k + 2;
        out.style.orderOffset = 0;
        out.style.color = wallColor.WithAlpha(wallColor.a * alpha * (0.5f + 0.5f * g));
        const glm::vec3 up(0, wallHeight, 0);
        // The normal points inwards, to the circle's centre.
        out.Quad(d0 * radius, d1 * radius, d1 * radius + up, d0 * radius + up, -(d0 + d1) * 0.5f);
    }
}

}  // namespace kestrel
