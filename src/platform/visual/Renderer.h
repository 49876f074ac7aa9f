#pragma once
// Base of everything drawn in the scene: a colour (its alpha is the opacity), a visible flag
// and a sorting order. Game code sets these; the renderer reads them each frame and asks the
// shape for its triangles (BuildMesh). No drawing library is involved here.
//
// Drawn when visible, enabled, on an active object and not being destroyed. Renderers of a
// lower sortingOrder are drawn first (flat ground marks below standing things); within one
// order, farther ones first.
#include "platform/base/Color.h"
#include "platform/core/Component.h"
#include "platform/visual/Bounds.h"
#include "platform/visual/MeshBuilder.h"
#include "platform/visual/ViewContext.h"

#include <vector>

namespace kestrel {

class World;

class Renderer : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }

    // What the graphics quality may leave out (GraphicsQuality): shadows and effects.
    enum class Detail { Always, Shadow, Effect };

    bool visible = true;
    int sortingOrder = 0;
    Detail detail = Detail::Always;

    bool drawn() const { return visible && isActiveAndEnabled() && !destroying(); }

    // Bounds of the shape in its own units, and around it in the world.
    virtual Bounds localBounds() const = 0;
    virtual Bounds bounds() const;

    // Appends this shape's triangles (and labels) in world space.
    void BuildMesh(MeshBuilder& out, const ViewContext& view) const;

    // Drawn renderers of every loaded scene, in creation order.
    static std::vector<Renderer*> All(World& world);

protected:
    // Called with the builder's matrix set to the object's local-to-world matrix.
    virtual void Build(MeshBuilder& out, const ViewContext& view) const = 0;

private:
    Color color_ = Color::White();
};

}  // namespace kestrel
