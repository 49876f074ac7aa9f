#include "platform/visual/FigureRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

Color Opaque(Color c, float alpha) {
    return c.WithAlpha(c.a * alpha);
}

constexpr float kTau = 6.2831853f;

Color Darker(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

Bounds FigureRenderer::localBounds() const {
    // The weapon reaches out in front; the outline adds its width all round.
    float reach = radius + 1.05f;
    float g = outline ? outlineWidth : 0;
    // Arms swing and rise, the figure bobs and leans: a margin all round. A falling figure
    // lies back along -z.
    if (pose.fall > 0)
        return {glm::vec3(-radius * 1.3f - 0.2f - g, -radius * 1.3f - g, -radius - height - 0.6f - g),
                glm::vec3(radius * 1.3f + 0.2f + g, height + 0.45f + g, reach + 0.4f + g)};
    return {glm::vec3(-radius * 1.3f - 0.2f - g, -g, -radius * 1.3f - 0.35f - g),
            glm::vec3(radius * 1.3f + 0.2f + g, height + 0.45f + g, reach + 0.4f + g)};
}

Color FigureRenderer::Flashed(Color c) const {
    // A flinch flashes the figure towards a hot white that fades as it recovers.
    if (pose.hit <= 0 || pose.hit >= 1) return c;
    const float k = 0.65f * (1 - pose.hit);
    return {c.r + (1.0f - c.r) * k, c.g + (0.85f - c.g) * k, c.b + (0.8f - c.b) * k, c.a};
}

float FigureRenderer::Alpha() const {
    // A fallen figure fades out over the last third of its fall.
    const float fade = pose.fall > 0.66f ? std::max(0.0f, 1 - (pose.fall - 0.66f) / 0.34f) : 1.0f;
    return color().a * fade;
}

void FigureRenderer::BuildParts(MeshBuilder& out, float g, bool withColors) const {
    const float alpha = Alpha();
    const float h = height, r = radius;
    auto paint = [&](Color c) {
        if (withColors) out.style.color = Opaque(Flashed(c), alpha);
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
    BuildLimbs(out, g, withColors);
    paint(weaponColor);
    // The weapon thrusts out at the start of an attack and comes back.
    const float thrust = pose.attack > 0 ? std::sin(pose.attack * 3.14159265f) * 0.25f : 0.0f;
    const glm::mat4 held = out.matrix();
    out.SetMatrix(held * glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, thrust)));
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
    out.SetMatrix(held);
}

void FigureRenderer::BuildLimbs(MeshBuilder& out, float g, bool withColors) const {
    const float alpha = Alpha();
    const float h = height, r = radius;
    const Color limb = Darker(color(), 0.72f);
    const glm::mat4 base = out.matrix();
    auto part = [&](const glm::mat4& local, glm::vec3 centre, glm::vec3 size, Color c) {
        if (withColors) out.style.color = Opaque(Flashed(c), alpha);
        out.SetMatrix(base * local);
        out.Box(centre, size + 2 * g);
    };
    // Feet step forward and back in turn, lifting on the way forward.
    const float stride = 0.28f * pose.walk;
    const float swing = std::sin(pose.walkPhase * kTau);
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        const float step = stride * swing * s;
        const float lift = std::max(0.0f, std::cos(pose.walkPhase * kTau) * s) * 0.12f * pose.walk;
        part(glm::mat4(1.0f), {s * r * 0.45f, 0.06f + lift, step + 0.08f}, {r * 0.42f, 0.12f, r * 0.75f},
             Darker(color(), 0.45f));
    }
    // Arms hang from the shoulders and swing against the feet; up for a skill or a cheer,
    // forward for an attack.
    const float shoulderY = h * 0.62f;
    const float armLength = h * 0.34f;
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        float pitch = -swing * s * 0.6f * pose.walk;  // radians about x; negative swings forward
        if (pose.attack > 0 && !pose.skill && side > 0)
            pitch = -1.35f + 0.3f * std::sin(pose.attack * 3.14159265f);
        if (pose.skill && pose.attack > 0) pitch = -2.6f;
        if (pose.cheer) pitch = -2.8f + 0.3f * std::sin(pose.breath * kTau * 2 + s);
        if (pose.hit > 0 && pose.hit < 1) pitch += 0.9f * std::sin(pose.hit * 3.14159265f);  // flung back
        if (pose.fall > 0) pitch = -2.9f * std::min(1.0f, pose.fall * 2);  // arms flung over the head
        glm::mat4 shoulder = glm::translate(glm::mat4(1.0f), {s * (r * 1.02f + 0.07f), shoulderY, 0.0f});
        shoulder = glm::rotate(shoulder, pitch, glm::vec3(1, 0, 0));
        part(shoulder, {0, -armLength / 2, 0}, {0.14f, armLength, 0.14f}, limb);
    }
    out.SetMatrix(base);
}

void FigureRenderer::Build(MeshBuilder& out, const ViewContext&) const {
    // The whole figure bobs with its steps (or its breath, standing), leans into a walk and an
    // attack, and hops when it cheers.
    const glm::mat4 standing = out.matrix();
    float bob = std::fabs(std::sin(pose.walkPhase * kTau)) * 0.07f * pose.walk +
                std::sin(pose.breath * kTau) * 0.025f * (1 - pose.walk);
    if (pose.cheer) bob += std::fabs(std::sin(pose.breath * kTau * 2)) * 0.25f;
    float lean = 0.12f * pose.walk + (pose.attack > 0 ? 0.15f * std::sin(pose.attack * 3.14159265f) : 0.0f);
    // A hit knocks the figure back a little and it rocks forward again.
    if (pose.hit > 0 && pose.hit < 1) lean -= 0.35f * std::sin(pose.hit * 3.14159265f);
    if (pose.fall > 0) {
        // Falling: it tips over backwards about its heels (easing in, like a topple), lies flat,
        // then sinks into the ground as it fades.
        const float t = std::min(1.0f, pose.fall / 0.45f);
        lean = -1.5f * t * t;
        bob = -std::max(0.0f, pose.fall - 0.66f) / 0.34f * radius * 1.2f;
    }
    const glm::vec3 heel{0, 0, pose.fall > 0 ? -radius : 0.0f};
    out.SetMatrix(standing * glm::translate(glm::mat4(1.0f), heel + glm::vec3(0, bob, 0)) *
                  glm::rotate(glm::mat4(1.0f), lean, glm::vec3(1, 0, 0)) *
                  glm::translate(glm::mat4(1.0f), -heel));
    if (pose.fall >= 1) {
        out.SetMatrix(standing);
        return;  // sunk away
    }
    if (outline && outlineWidth > 0) {
        // An inverted hull: the grown shape's far side, drawn first, shows as a rim.
        FaceStyle body = out.style;
        out.style.color = Opaque(outlineColor, Alpha());
        out.style.cull = FaceCull::Front;
        out.style.lit = false;
        out.style.pass = 0;
        BuildParts(out, outlineWidth, false);
        out.style = body;
    }
    out.style.pass = 1;
    BuildParts(out, 0, true);
    out.SetMatrix(standing);
}

}  // namespace kestrel
