#pragma once
// A shaded cylinder, cone or truncated cone standing on `base` along the object's up axis:
// pillars, tree trunks, barrels. A topRadius below zero means the same as radius.
#include "platform/visual/Renderer.h"

#include <glm/vec3.hpp>

namespace kestrel {

class CylinderRenderer : public Renderer {
public:
    glm::vec3 base{0.0f};
    float radius = 0.5f;
    float topRadius = -1;
    float height = 1;
    int segments = 16;

    float topRadiusInUse() const { return topRadius < 0 ? radius : topRadius; }
    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;
};

}  // namespace kestrel
