/*
 * Projects a Transform onto the ground plane as a position and an angle.
 */
#include "platform/physics/GroundPose.h"

#include "platform/core/Transform.h"

#include <cmath>

namespace kestrel {

GroundPose GroundPose::Of(const Transform& transform) {
    const glm::vec3 p = transform.position();
    return {glm::vec2(p.x, p.z), AngleOf(transform.rotation())};
}

float GroundPose::AngleOf(const glm::quat& rotation) {
    const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    float yaw;
    // With a nearly vertical forward axis, atan2 would work on little more than rounding noise.
    if (f.x * f.x + f.z * f.z > 1e-8f) {
        yaw = std::atan2(f.x, f.z);
    } else {
        const glm::vec3 r = rotation * glm::vec3(1, 0, 0);
        yaw = std::atan2(-r.z, r.x);
    }
    // Forward along +x has yaw pi/2 and returns -pi/2.
    return -yaw;
}

}  // namespace kestrel
