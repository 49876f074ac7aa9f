/*
 * Builds a flat quad for each segment in world space, whichever space the points are given in.
 * localBounds and bounds convert only when the points are in the other space, and Build turns
 * local points into world ones before it works out directions from the view.
 */
#include "platform/visual/LineRenderer.h"

#include "platform/core/Transform.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace kestrel {

namespace {

Bounds AroundPoints(const std::vector<glm::vec3>& points, float width) {
    Bounds b;
    for (const glm::vec3& p : points) b.Encapsulate(p);
    if (b.empty()) return b;
    b.min -= glm::vec3(width * 0.5f);
    b.max += glm::vec3(width * 0.5f);
    return b;
}

}  // namespace

Bounds LineRenderer::localBounds() const {
    Bounds b = AroundPoints(positions, width);
    return useWorldSpace ? b.Transformed(transform().worldToLocalMatrix()) : b;
}

Bounds LineRenderer::bounds() const {
    return useWorldSpace ? AroundPoints(positions, width) : Renderer::bounds();
}

void LineRenderer::Build(MeshBuilder& out, const ViewContext& view) const {
    if (positions.size() < 2) return;
    out.style.cull = FaceCull::None;
    out.style.lit = false;
    std::vector<glm::vec3> points = positions;
    if (!useWorldSpace) {
        for (glm::vec3& p : points) p = transform().TransformPoint(p);
    }
    // The points are in world space by now, so the object's matrix must not be applied a second
    // time.
    out.SetMatrix(glm::mat4(1.0f));
    const std::size_t count = points.size();
    const std::size_t segments = loop ? count : count - 1;
    const float half = width * 0.5f;
    for (std::size_t i = 0; i < segments; ++i) {
        glm::vec3 a = points[i], b = points[(i + 1) % count];
        glm::vec3 along = b - a;
        if (glm::length(along) < 1e-6f) continue;
        along = glm::normalize(along);
        glm::vec3 facing = alignment == Alignment::Ground ? glm::vec3(0, 1, 0) : -view.forward;
        if (alignment == Alignment::View && !view.orthographic)
            facing = glm::normalize(view.position - (a + b) * 0.5f);
        glm::vec3 side = glm::cross(facing, along);
        // A segment parallel to facing leaves no cross product, as a vertical one does in Ground
        // alignment; crossing with x then gives it a width along z.
        if (glm::length(side) < 1e-6f) side = glm::cross(glm::vec3(1, 0, 0), along);
        side = glm::normalize(side) * half;
        out.Quad(a - side, b - side, b + side, a + side, facing);
    }
}

}  // namespace kestrel
