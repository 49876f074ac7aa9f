#pragma once
// A flat unlit disc or ring (innerRadius > 0): the zone, its edge, pick-up rings, shadows,
// aim discs. Lies across the object's y axis by default (on the ground), or across z.
#include "platform/visual/Renderer.h"

#include <glm/vec3.hpp>

namespace kestrel {

class DiscRenderer : public Renderer {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float innerRadius = 0;
    int segments = 48;
    MeshBuilder::Axis axis = MeshBuilder::Axis::Y;

    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;
};

}  // namespace kestrel
