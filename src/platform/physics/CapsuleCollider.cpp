/*
 * Turns a capsule into ground shapes: one circle when it stands, or a box with a circle at each
 * end when it lies. ScaledCapsule first applies the object's scale, and both ComputeShapes and
 * HalfHeight start from its result, so outline and bounds agree on radius and length. The setters
 * mark the collider dirty so that the next sync rebuilds it.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/base/Log.h"
#include "platform/core/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {
constexpr float kMinRadius = 0.005f;
// An axis whose vertical part is at most sin(30 deg) counts as lying in the ground plane.
constexpr float kMaxFlatAxisY = 0.5f;

struct Scaled {
    float radius;
    float halfSegment;  // from the centre to either cap's centre
    glm::vec3 localAxis;
};

// Scale (1, 2, 3) on radius 0.5, height 2, direction 1 gives radius 1.5 and half segment 2 - 1.5 =
// 0.5. A height shorter than the two caps gives 0, a plain sphere.
Scaled ScaledCapsule(float radius, float height, int direction, glm::vec3 s) {
    s = glm::abs(s);
    Scaled out;
    float heightScale;
    float radiusScale;
    if (direction == 0) {
        out.localAxis = {1, 0, 0};
        heightScale = s.x;
        radiusScale = std::max(s.y, s.z);
    } else if (direction == 2) {
        out.localAxis = {0, 0, 1};
        heightScale = s.z;
        radiusScale = std::max(s.x, s.y);
    } else {
        out.localAxis = {0, 1, 0};
        heightScale = s.y;
        radiusScale = std::max(s.x, s.z);
    }
    out.radius = std::max(kMinRadius, std::abs(radius) * radiusScale);
    out.halfSegment = std::max(0.0f, std::abs(height) * heightScale / 2 - out.radius);
    return out;
}
}  // namespace

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkDirty();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    MarkDirty();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2) {
        Log::Error("CapsuleCollider direction must be 0, 1 or 2, not {0}", direction);
        return;
    }
    direction_ = direction;
    MarkDirty();
}

void CapsuleCollider::ComputeShapes(std::vector<GroundShape>& out) const {
    const Transform& t = transform();
    const glm::vec3 c3 = t.TransformPoint(center());
    const glm::vec2 c(c3.x, c3.z);
    const Scaled k = ScaledCapsule(radius_, height_, direction_, t.lossyScale());
    const glm::vec3 axis = t.rotation() * k.localAxis;
    const glm::vec2 flat(axis.x, axis.z);
    const float flatLength = glm::length(flat);
    const float segment = k.halfSegment * flatLength;
    // The second test catches a segment too short for a usable box, as with a sphere-like capsule.
    if (std::abs(axis.y) > kMaxFlatAxisY || segment < kMinRadius) {
        out.push_back(GroundShape::Circle(c, k.radius));
        return;
    }
    const glm::vec2 d = flat / flatLength;
    // The box's x half extent runs along d, so its angle is that of d; the circles sit on its two
    // ends.
    out.push_back(GroundShape::Box(c, {segment, k.radius}, std::atan2(d.y, d.x)));
    out.push_back(GroundShape::Circle(c - d * segment, k.radius));
    out.push_back(GroundShape::Circle(c + d * segment, k.radius));
}

float CapsuleCollider::HalfHeight() const {
    const Scaled k = ScaledCapsule(radius_, height_, direction_, transform().lossyScale());
    const glm::vec3 axis = transform().rotation() * k.localAxis;
    // The default capsule standing upright gives 0.5 + 0.5 * 1 = 1.
    return k.radius + k.halfSegment * std::abs(axis.y);
}

}  // namespace kestrel
