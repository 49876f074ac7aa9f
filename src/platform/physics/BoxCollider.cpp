/*
 * Flattens a scaled, rotated box into one ground rectangle for the physics world, and gives its
 * vertical half size for bounds.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {
// Box2D needs polygons with some area.
constexpr float kMinHalfExtent = 0.005f;
}  // namespace

void BoxCollider::SetSize(glm::vec3 size) {
    size_ = size;
    MarkDirty();
}

void BoxCollider::ComputeShapes(std::vector<GroundShape>& out) const {
    const Transform& t = transform();
    const glm::vec3 c = t.TransformPoint(center());
    const glm::vec3 s = t.lossyScale();
    // abs copes with mirrored scales: size 2 at scale -3 gives 3. A flat box is widened to the
    // minimum.
    const glm::vec2 half(std::max(kMinHalfExtent, std::abs(size_.x * s.x) / 2),
                         std::max(kMinHalfExtent, std::abs(size_.z * s.z) / 2));
    out.push_back(GroundShape::Box({c.x, c.z}, half, GroundPose::AngleOf(t.rotation())));
}

float BoxCollider::HalfHeight() const {
    return std::abs(size_.y * transform().lossyScale().y) / 2;
}

}  // namespace kestrel
