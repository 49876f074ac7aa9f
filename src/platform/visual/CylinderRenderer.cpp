/*
 * Bounds and mesh both take the top radius from topRadiusInUse(), so the box fits cones that widen
 * upwards too.
 */
#include "platform/visual/CylinderRenderer.h"

#include <algorithm>

namespace kestrel {

Bounds CylinderRenderer::localBounds() const {
    float r = std::max(radius, topRadiusInUse());
    return {base - glm::vec3(r, 0, r), base + glm::vec3(r, height, r)};
}

void CylinderRenderer::Build(MeshBuilder& out, const ViewContext&) const {
    out.Frustum(base, radius, topRadiusInUse(), height, segments);
}

}  // namespace kestrel
