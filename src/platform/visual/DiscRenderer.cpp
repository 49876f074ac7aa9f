/*
 * Builds a flat disc or ring, unlit and without face culling so it shows from both sides; its
 * bounds have no thickness.
 */
#include "platform/visual/DiscRenderer.h"

namespace kestrel {

Bounds DiscRenderer::localBounds() const {
    glm::vec3 half =
        axis == MeshBuilder::Axis::Y ? glm::vec3(radius, 0, radius) : glm::vec3(radius, radius, 0);
    return {center - half, center + half};
}

void DiscRenderer::Build(MeshBuilder& out, const ViewContext&) const {
    out.style.cull = FaceCull::None;
    out.style.lit = false;
    out.Annulus(center, innerRadius, radius, segments, axis);
}

}  // namespace kestrel
