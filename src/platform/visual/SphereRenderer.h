#pragma once
// A shaded ball or ellipsoid: bushes, bullets, bomb balls, explosions.
#include "platform/visual/Renderer.h"

#include <glm/vec3.hpp>

namespace kestrel {

class SphereRenderer : public Renderer {
public:
    glm::vec3 center{0.0f};
    glm::vec3 radii{0.5f};
    int segments = 12;
    int rings = 6;

    Bounds localBounds() const override { return {center - radii, center + radii}; }

protected:
    void Build(MeshBuilder& out, const ViewContext&) const override {
        out.Sphere(center, radii, segments, rings);
    }
};

}  // namespace kestrel
