#include "platform/visual/BoxRenderer.h"

namespace kestrel {

Bounds BoxRenderer::localBounds() const {
    Bounds b = Bounds::FromCenterSize(center, size);
    if (hasRoof && roofVisible_) b.max.y += roofHeight;
    return b;
}

void BoxRenderer::Build(MeshBuilder& out, const ViewContext&) const {
    if (!hasRoof || roofVisible_) {
        out.Box(center, size);
        if (hasRoof) {
            out.style.color = roofColor.WithAlpha(roofColor.a * color().a);
            out.Gable(center + glm::vec3(0, size.y * 0.5f, 0), {size.x, roofHeight, size.z});
        }
        return;
    }
    // Open at the top: each wall (outside and inside) is a part of its own, so someone inside
    // is drawn in front of the far wall and behind the near one; the floor lies under them all.
    using B = MeshBuilder;
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 lo = center - h, hi = center + h;
    int part = 1;
    for (std::uint8_t face : {B::kRight, B::kLeft, B::kFront, B::kBack}) {
        out.style.part = part++;
        out.Box(center, size, face);
    }
    out.style.part = part++;
    out.Quad({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {0, 0, -1});
    out.style.part = part++;
    out.Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {0, 0, 1});
    out.style.part = part++;
    out.Quad({hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {-1, 0, 0});
    out.style.part = part++;
    out.Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {1, 0, 0});
    out.style.part = part++;
    out.style.orderOffset = -1;
    out.style.color = floorColor.WithAlpha(floorColor.a * color().a);
    // Just above the bottom so the floor never fights with the box's underside.
    const float y = lo.y + 0.01f;
    out.Quad({lo.x, y, lo.z}, {lo.x, y, hi.z}, {hi.x, y, hi.z}, {hi.x, y, lo.z}, {0, 1, 0});
}

}  // namespace kestrel
