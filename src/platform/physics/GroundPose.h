#pragma once
// Where an object stands on the ground plane, in the physics engine's terms: world (x, z) as
// (x, y) and the heading as a counter-clockwise angle in radians, which is minus the yaw
// (a positive yaw turns forward from +z towards +x, clockwise seen in (x, z)).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

namespace kestrel {

class Transform;

struct GroundPose {
    glm::vec2 position{0.0f};
    float angle = 0;

    static GroundPose Of(const Transform& transform);
    // The ground-plane angle of a rotation; tilts are ignored, and a forward axis pointing
    // straight up or down falls back on the right axis.
    static float AngleOf(const glm::quat& rotation);

    bool operator==(const GroundPose&) const = default;
};

}  // namespace kestrel
