#include "platform/visual/FigureRenderer.h"

#include <algorithm>

namespace kestrel {

namespace {

Color Opaque(Color c, float alpha) {
    return c.WithAlpha(c.a * alpha);
}

}  // namespace

Bounds FigureRenderer::localBounds() const {
    // The weapon reaches out in front; the outline adds its width all round.
    float reach = radius + 1.05f;
    float g = outline ? outlineWidth : 0;
    return {glm::vec3(-radius * 1.3f - g, -g, -radius * 1.3f - g),
            glm::vec3(radius * 1.3f + g, height + g, reach + g)};
}

void FigureRenderer::BuildParts(MeshBuilder& out, float g, bool withColors) const {
    const float alpha = color().a;
    const float h = height, r = radius;
    auto paint = [&](Color c) {
        if (withColors) out.style.color = Opaque(c, alpha);
    };
    // Body height, then a head on top for the shapes that have one.
    float bodyH = h * 0.72f;
    float headR = r * 0.55f;
    bool head = true;
    paint(color());
    switch (shape) {
        case FigureShape::Column:
            out.Frustum({0, -g, 0}, r + g, r + g, bodyH + 2 * g, 12);
            break;
        case FigureShape::Cone:
            out.Frustum({0, -g, 0}, r * 1.15f + g, r * 0.3f + g, bodyH + 2 * g, 12);
            break;
        case FigureShape::Block:
            out.Box({0, bodyH * 0.5f, 0}, glm::vec3(r * 1.8f, bodyH, r * 1.2f) + 2 * g);
            break;
        case FigureShape::Barrel:
            bodyH = h * 0.62f;
            out.Frustum({0, -g, 0}, r * 1.25f + g, r * 1.1f + g, bodyH + 2 * g, 14);
            headR = r * 0.5f;
            break;
        case FigureShape::Pyramid:
            out.Frustum({0, -g, 0}, r * 1.3f + g, r * 0.25f + g, bodyH + 2 * g, 4);
            break;
        case FigureShape::Dome:
            bodyH = h * 0.6f;
            out.Sphere({0, bodyH * 0.5f, 0}, glm::vec3(r * 1.15f, bodyH * 0.5f, r * 1.15f) + g, 12, 6);
            headR = r * 0.5f;
            break;
        case FigureShape::Hourglass:
            out.Frustum({0, -g, 0}, r + g, r * 0.35f + g, bodyH * 0.5f + g, 10, true, false);
            out.Frustum({0, bodyH * 0.5f, 0}, r * 0.35f + g, r + g, bodyH * 0.5f + g, 10, false, true);
            break;
        case FigureShape::Crystal:
            out.Sphere({0, h * 0.5f, 0}, glm::vec3(r * 0.9f, h * 0.5f, r * 0.9f) + g, 4, 2);
            head = false;
            break;
    }
    if (head) {
        paint(headColor);
        out.Sphere({0, bodyH + headR * 0.9f, 0}, glm::vec3(headR + g), 10, 5);
    }
    paint(weaponColor);
    const float handY = h * 0.45f;
    switch (stance) {
        case WeaponStance::None:
            break;
        case WeaponStance::LongGun:
            out.Box({r * 0.35f, handY, r + 0.45f}, glm::vec3(0.14f, 0.14f, 1.1f) + 2 * g);
            break;
        case WeaponStance::Shotgun:
            out.Box({r * 0.35f, handY, r + 0.25f}, glm::vec3(0.22f, 0.2f, 0.6f) + 2 * g);
            out.Box({r * 0.35f, handY, r + 0.6f}, glm::vec3(0.3f, 0.26f, 0.12f) + 2 * g);
            break;
        case WeaponStance::Bomb:
            out.Sphere({r * 0.45f, handY + 0.15f, r + 0.2f}, glm::vec3(0.24f + g), 8, 4);
            break;
    }
}

void FigureRenderer::Build(MeshBuilder& out, const ViewContext&) const {
    if (outline && outlineWidth > 0) {
        // An inverted hull: the grown shape's far side, drawn first, shows as a rim.
        FaceStyle body = out.style;
        out.style.color = Opaque(outlineColor, color().a);
        out.style.cull = FaceCull::Front;
        out.style.lit = false;
        out.style.pass = 0;
        BuildParts(out, outlineWidth, false);
        out.style = body;
    }
    out.style.pass = 1;
    BuildParts(out, 0, true);
}

}  // namespace kestrel
