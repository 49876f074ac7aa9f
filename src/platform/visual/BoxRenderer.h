#pragma once
// A shaded box: scenery, walls, crates, houses. A house has a roof: a gable over the box that
// game code hides while someone is inside; with the roof hidden the box opens at the top and
// shows its floor and inner walls.
#include "platform/visual/Renderer.h"

#include <glm/vec3.hpp>

namespace kestrel {

class BoxRenderer : public Renderer {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    bool hasRoof = false;
    float roofHeight = 1;
    Color roofColor{0.62f, 0.22f, 0.18f, 1};
    Color floorColor{0.55f, 0.50f, 0.42f, 1};

    bool roofVisible() const { return roofVisible_; }
    void SetRoofVisible(bool visible) { roofVisible_ = visible; }

    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;

private:
    bool roofVisible_ = true;
};

}  // namespace kestrel
