/*
 * Gives a flat card its bounds and its one quad. Renderer::BuildMesh sets the matrix and colour
 * before Build runs, so a fixed card is given in local units, while a billboard is worked out in
 * world space from the view's axes.
 */
#include "platform/visual/QuadRenderer.h"

#include "platform/core/Transform.h"

#include <algorithm>

namespace kestrel {

Bounds QuadRenderer::localBounds() const {
    // A billboard may turn any way: the box holds it in every direction.
    float r = billboard ? std::max(size.x, size.y) * 0.5f : 0.0f;
    glm::vec3 half = billboard ? glm::vec3(r) : glm::vec3(size.x * 0.5f, size.y * 0.5f, 0.0f);
    return {center - half, center + half};
}

void QuadRenderer::Build(MeshBuilder& out, const ViewContext& view) const {
    out.style.cull = FaceCull::None;
    out.style.lit = lit;
    out.style.sprite = sprite.empty() ? nullptr : &sprite;
    const glm::vec2 h = size * 0.5f;
    if (!billboard) {
        out.Quad({center.x - h.x, center.y - h.y, center.z}, {center.x - h.x, center.y + h.y, center.z},
                 {center.x + h.x, center.y + h.y, center.z}, {center.x + h.x, center.y - h.y, center.z},
                 {0, 0, -1});
        return;
    }
    const glm::vec3 mid = transform().TransformPoint(center);
    const glm::vec3 scale = transform().lossyScale();
    const glm::vec3 right = view.right * (h.x * scale.x);
    const glm::vec3 up = view.up * (h.y * scale.y);
    // The corners below are already in world space; with the object's matrix still set they would
    // be transformed twice.
    out.SetMatrix(glm::mat4(1.0f));
    out.Quad(mid - right - up, mid - right + up, mid + right + up, mid + right - up, -view.forward);
}

}  // namespace kestrel
