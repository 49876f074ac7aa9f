#pragma once
// One piece of the 3-D reward box, shaded by the scene light: the chest's body (a box with two
// metal bands and a lock plate on its front) or its lid (a slab with the bands running over it).
// The renderer's colour is the wood (or metal) of the box kind; `trim` colours bands and lock.
// The box stands on its base at the origin and faces -z, towards the stage camera.
#include "platform/visual/Renderer.h"

#include <glm/vec3.hpp>

namespace kestrel {

class UIBoxMesh : public Renderer {
public:
    enum class Piece { Body, Lid };
    Piece piece = Piece::Body;
    glm::vec3 size{1.4f, 0.8f, 1.0f};  // the body; the lid is as wide and deep, lidHeight high
    float lidHeight = 0.34f;
    Color trim{0.3f, 0.2f, 0.1f, 1};

    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;
};

}  // namespace kestrel
