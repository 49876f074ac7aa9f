#pragma once
// A sphere: `center` in local space and `radius` scaled by the largest axis of the
// Transform's scale. On the ground it is a circle.
#include "platform/physics/Collider.h"

#include <glm/vec3.hpp>

namespace kestrel {

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, glm::vec3 center = glm::vec3(0.0f))
        : Collider(center), radius_(radius) {}

    float radius() const { return radius_; }
    void SetRadius(float radius);

    void ComputeShapes(std::vector<GroundShape>& out) const override;
    float HalfHeight() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace kestrel
