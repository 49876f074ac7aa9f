#pragma once
// Text pinned above a point of the scene, drawn upright over the picture at a fixed pixel size:
// names, floating numbers. Its colour may carry an alpha to fade it.
#include "platform/visual/Renderer.h"

#include <glm/vec3.hpp>

#include <string>

namespace kestrel {

class LabelRenderer : public Renderer {
public:
    std::string text;
    float fontSize = 18;
    bool bold = false;
    glm::vec3 offset{0.0f};

    Bounds localBounds() const override { return {offset, offset}; }

protected:
    void Build(MeshBuilder& out, const ViewContext&) const override {
        if (!text.empty()) out.Label(offset, text, fontSize, color(), bold);
    }
};

}  // namespace kestrel
