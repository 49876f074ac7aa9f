#pragma once
// A character: a body of its shape in color(), a head, the weapon it holds pointing along the
// object's forward axis, arms and feet, and an optional dark outline around the silhouette. The
// figure stands on the object's origin and is `height` tall. `pose` moves it: whoever draws the
// figure sets it each frame (from the figure's animation), the default stands still.
#include "platform/visual/FigureShape.h"
#include "platform/visual/Renderer.h"
#include "platform/visual/WeaponStance.h"

namespace kestrel {

struct FigurePose {
    float walk = 0;       // 0 standing .. 1 walking at full stride
    float walkPhase = 0;  // 0..1 through one stride (two steps)
    float breath = 0;     // 0..1 through one idle breath
    float attack = 0;     // 0 none, else 0..1 through an attack (the weapon thrusts and recoils)
    bool skill = false;   // the attack is the hero's own skill: both arms up
    bool cheer = false;   // victory: arms up, hopping
    float hit = 0;        // 0 none, else 0..1 through a flinch (knocked back, flashing light)
    float fall = 0;       // 0 standing, else 0..1 through falling over backwards and sinking away
};

class FigureRenderer : public Renderer {
public:
    FigureShape shape = FigureShape::Column;
    float height = 2;
    float radius = 0.5f;
    Color headColor{0.96f, 0.82f, 0.66f, 1};

    WeaponStance stance = WeaponStance::None;
    Color weaponColor{0.25f, 0.25f, 0.28f, 1};

    FigurePose pose;

    bool outline = false;
    Color outlineColor{0.05f, 0.05f, 0.08f, 1};
    float outlineWidth = 0.08f;  // world units around the silhouette

    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;

private:
    Color Flashed(Color c) const;
    float Alpha() const;
    // The body, head and weapon, grown by `grow` in every direction (for the outline hull).
    void BuildParts(MeshBuilder& out, float grow, bool withColors) const;
    void BuildLimbs(MeshBuilder& out, float grow, bool withColors) const;
};

}  // namespace kestrel
