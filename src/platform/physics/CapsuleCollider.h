#pragma once
// A capsule: `center`, `radius`, `height` (end to end, including the caps) and `direction`
// (0 = local x, 1 = local y, 2 = local z). The radius scales with the larger of the two
// other axes' scales, the height with the direction's.
// Seen from above an upright capsule is a circle of its radius. When its axis lies mostly
// in the ground plane (less than 30 degrees from it) it is a stadium: the axis projected
// onto the ground, rounded by the radius.
#include "platform/physics/Collider.h"

#include <glm/vec3.hpp>

namespace kestrel {

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = 1, glm::vec3 center = glm::vec3(0.0f))
        : Collider(center), radius_(radius), height_(height), direction_(direction) {}

    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    // 0, 1 or 2; anything else is logged and ignored.
    void SetDirection(int direction);

    void ComputeShapes(std::vector<GroundShape>& out) const override;
    float HalfHeight() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace kestrel
