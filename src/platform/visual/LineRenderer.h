#pragma once
// A strip through points, `width` wide, unlit: aim lines and strips, bomb arcs, trails.
// Ground strips lie flat (seen from above); view strips turn their face to the camera, for
// curves in the air.
#include "platform/visual/Renderer.h"

#include <glm/vec3.hpp>

#include <vector>

namespace kestrel {

class LineRenderer : public Renderer {
public:
    enum class Alignment { Ground, View };

    std::vector<glm::vec3> positions;
    bool useWorldSpace = true;  // false: positions are in the object's own units
    float width = 0.2f;
    bool loop = false;
    Alignment alignment = Alignment::Ground;

    Bounds localBounds() const override;
    Bounds bounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;
};

}  // namespace kestrel
