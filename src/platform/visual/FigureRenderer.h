#pragma once
// A character: a body of its shape in color(), a head, the weapon it holds pointing along the
// object's forward axis, and an optional dark outline around the silhouette. The figure stands
// on the object's origin and is `height` tall.
#include "platform/visual/FigureShape.h"
#include "platform/visual/Renderer.h"
#include "platform/visual/WeaponStance.h"

namespace kestrel {

class FigureRenderer : public Renderer {
public:
    FigureShape shape = FigureShape::Column;
    float height = 2;
    float radius = 0.5f;
    Color headColor{0.96f, 0.82f, 0.66f, 1};

    WeaponStance stance = WeaponStance::None;
    Color weaponColor{0.25f, 0.25f, 0.28f, 1};

    bool outline = false;
    Color outlineColor{0.05f, 0.05f, 0.08f, 1};
    float outlineWidth = 0.08f;  // world units around the silhouette

    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;

private:
    // The body, head and weapon, grown by `grow` in every direction (for the outline hull).
    void BuildParts(MeshBuilder& out, float grow, bool withColors) const;
};

}  // namespace kestrel
