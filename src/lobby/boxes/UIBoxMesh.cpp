#include "lobby/boxes/UIBoxMesh.h"

namespace kestrel {

Bounds UIBoxMesh::localBounds() const {
    const float band = 0.04f;
    if (piece == Piece::Lid)
        return Bounds::FromCenterSize({0, lidHeight * 0.5f, 0},
                                      {size.x + band, lidHeight + band, size.z + band});
    return Bounds::FromCenterSize({0, size.y * 0.5f, 0}, {size.x + band, size.y, size.z + band * 3});
}

void UIBoxMesh::Build(MeshBuilder& out, const ViewContext&) const {
    const Color wood = color();
    const Color metal = trim.WithAlpha(trim.a * wood.a);
    const float band = 0.04f;  // how far the bands stand out
    const float bandWidth = size.x * 0.12f;
    const float bandX = size.x * 0.3f;  // the bands' centres either side
    // The bands and the lock lie on the wood: parts of their own, painted after it.
    auto onTop = [&out](int part) {
        out.style.part = part;
        out.style.orderOffset = 1;
    };
    if (piece == Piece::Lid) {
        const glm::vec3 slab{size.x, lidHeight, size.z};
        out.style.color = wood;
        out.Box({0, lidHeight * 0.5f, 0}, slab);
        onTop(1);
        out.style.color = metal;
        for (float x : {-bandX, bandX})
            out.Box({x, lidHeight * 0.5f, 0}, {bandWidth, lidHeight + band, size.z + band});
        // The rim along the lid's lower edge.
        out.Box({0, 0.03f, 0}, {size.x + band, 0.06f, size.z + band});
        return;
    }
    out.style.color = wood;
    out.Box({0, size.y * 0.5f, 0}, size);
    onTop(1);
    out.style.color = metal;
    for (float x : {-bandX, bandX}) out.Box({x, size.y * 0.5f, 0}, {bandWidth, size.y, size.z + band});
    onTop(2);
    // The lock plate under the lid's front edge, and its keyhole.
    out.Box({0, size.y * 0.78f, -size.z * 0.5f - band * 0.5f}, {size.x * 0.16f, size.y * 0.3f, band * 2});
    onTop(3);
    out.style.orderOffset = 2;
    out.style.color = Color{0.08f, 0.06f, 0.05f, wood.a};
    out.style.lit = false;
    out.Box({0, size.y * 0.74f, -size.z * 0.5f - band * 1.6f}, {size.x * 0.035f, size.y * 0.1f, band * 0.4f},
            MeshBuilder::kBack);
}

}  // namespace kestrel
