#pragma once
// The zone's edge as the player sees it: a glowing band of wall standing on the safe circle,
// a bright line on the ground under it and a red wash over the ground outside. Radius and
// glow are set by the zone every frame. Each stretch of the wall is its own part, so it sorts
// with the heroes beside it; stretches far from the camera are left out.
#include "platform/visual/Renderer.h"

namespace kestrel {

class ZoneEdgeRenderer : public Renderer {
public:
    float radius = 10;
    float wallHeight = 1.6f;
    float lineWidth = 0.5f;
    float outsideWidth = 160;  // how far out the wash reaches
    int segments = 160;
    float drawDistance = 90;  // ground distance from the camera beyond which stretches are left out
    float glow = 1;           // 0..1, multiplies the wall's and line's opacity
    Color wallColor{1.0f, 0.35f, 0.15f, 0.55f};
    Color lineColor{1.0f, 0.85f, 0.3f, 1.0f};
    Color outsideColor{0.85f, 0.1f, 0.1f, 0.22f};

    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;
};

}  // namespace kestrel
