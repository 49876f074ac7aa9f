#pragma once
// A box: `center` and `size` in the object's local space, scaled with the Transform.
// On the ground it is the rectangle of size.x by size.z, turned with the object's heading.
#include "platform/physics/Collider.h"

#include <glm/vec3.hpp>

namespace kestrel {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f))
        : Collider(center), size_(size) {}

    glm::vec3 size() const { return size_; }
    void SetSize(glm::vec3 size);

    void ComputeShapes(std::vector<GroundShape>& out) const override;
    float HalfHeight() const override;

private:
    glm::vec3 size_{1.0f};
};

}  // namespace kestrel
