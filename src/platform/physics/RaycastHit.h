#pragma once
// What a ray or sphere cast met. The collider pointer is valid for the current frame only.
#include <glm/vec3.hpp>

namespace kestrel {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};   // on the ground plane, at the cast's height
    glm::vec3 normal{0.0f};  // horizontal, pointing away from the surface hit
    float distance = 0;      // along the ground
};

}  // namespace kestrel
