/*
 * Turns a sphere into a ground circle and a half height, both from ScaledRadius so that they
 * agree.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {
constexpr float kMinRadius = 0.005f;

// Radius 0.5 with scale (1, -3, 2) gives 1.5; a zero scale gives kMinRadius, so the circle never
// vanishes.
float ScaledRadius(float radius, glm::vec3 s) {
    return std::max(kMinRadius, std::abs(radius) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}));
}
}  // namespace

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkDirty();
}

void SphereCollider::ComputeShapes(std::vector<GroundShape>& out) const {
    const Transform& t = transform();
    // The centre takes the full transform before its height is dropped, so a tilt can shift the
    // circle.
    const glm::vec3 c = t.TransformPoint(center());
    out.push_back(GroundShape::Circle({c.x, c.z}, ScaledRadius(radius_, t.lossyScale())));
}

float SphereCollider::HalfHeight() const {
    return ScaledRadius(radius_, transform().lossyScale());
}

}  // namespace kestrel
