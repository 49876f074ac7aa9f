#pragma once
// The thrown bomb ball. It is launched on an arc that would land on the target, under its
// own gravity (0, gravityScale * -9.81, 0) applied to the height by this code; the physics
// bounces it horizontally off scenery. It rolls out on the ground (the thrower's height)
// and explodes where it comes to rest.
#include "combat/BaseItemSpawned.h"
#include "foundation/CommonSkillLevel.h"
#include "platform/physics/ForceMode.h"

#include <glm/vec3.hpp>

namespace kestrel {

class Rigidbody;

class BombItem : public BaseItemSpawned {
public:
    static constexpr float globalGravity = -9.81f;
    static constexpr float kGraceSeconds = 0.1f;

    Ref<Rigidbody> rb;
    float distance = 0;
    float radius = 0;
    bool isMoving = false;
    float gravityScale = 2;
    glm::vec3 gravity{0.0f};
    std::int16_t damage = 0;
    float initialAngle = 10;  // degrees
    float ratio = 0.05f;      // rest speed
    ForceMode forceMode = ForceMode::VelocityChange;
    // On landing the ball keeps this share of its ground speed, then rolls out with this
    // damping (per second).
    float landingKeep = 0.2f;
    float groundDamping = 8;

    // Launch speed for a throw over ground distance `d` (straight line from spawn to
    // target), height drop y0 - yt, gravity g and launch angle theta (radians).
    static float LaunchSpeed(float g, float theta, float y0, float yt, float d);

    void Setup(CommonSkillLevel level, glm::vec3 forward, glm::vec3 spawn, glm::vec3 target, float explosionRadius);
    void ToPoint(glm::vec3 spawn, glm::vec3 target);
    // Explodes here and returns the ball.
    void CreateAffect();
    bool IsGrounded() const { return grounded_; }

    void Awake() override;
    void FixedUpdate() override;

private:
    float groundY_ = 0;
    bool grounded_ = false;
    bool flying_ = false;
};

}  // namespace kestrel
