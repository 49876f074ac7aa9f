#pragma once
// A flat picture: a sprite by key (drawn in color() alone when the renderer has no picture for
// the key), for items and effects. A billboard always faces the camera; otherwise the card
// stands in the object's x-y plane and turns with it.
#include "platform/visual/Renderer.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace kestrel {

class QuadRenderer : public Renderer {
public:
    std::string sprite;
    glm::vec3 center{0.0f};
    glm::vec2 size{1.0f};
    bool billboard = true;
    bool lit = false;

    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;
};

}  // namespace kestrel
