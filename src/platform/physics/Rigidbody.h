#pragma once
// A moving body. Dynamic by default: moved by its velocity, forces and contacts, and stopped
// by scenery (it comes to rest a linear slop, 0.005 units, short of a wall). Kinematic: moved
// only by its velocity or by code, pushes dynamic bodies and is never pushed.
//
// The ground plane is simulated; the height is ours. The vertical part of the velocity is
// integrated by the PhysicsWorld each step (with `useGravity`, damping and vertical forces),
// and nothing collides in height: code that wants a floor checks the height itself.
// After each step the Transform is written back: (x, z) and, unless rotation is frozen, the
// heading. Code may move or turn the Transform at any time; the body is then teleported
// there (keeping its velocity) before the next step or query.
//
// Speeds are capped by the engine at 2 units per step (100 units/s at 0.02 s).
// Disabling the component or deactivating its object removes the body (its colliders become
// static scenery while they stay enabled) and clears its velocity.
#include "platform/core/Component.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/GroundPose.h"
#include "platform/physics/RigidbodyConstraints.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

class b2Body;

namespace kestrel {

class PhysicsWorld;

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);

    float mass() const { return mass_; }
    // Positive; anything else is logged and ignored.
    void SetMass(float mass);

    // Velocity loss per second: v *= 1 / (1 + dt * damping) each step (vertical too).
    float linearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping);
    float angularDamping() const { return angularDamping_; }
    void SetAngularDamping(float damping);

    // Off by default: there is no ground in height to stop a fall.
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity) { useGravity_ = useGravity; }

    // Continuous collision against other moving bodies too (all bodies already get it
    // against static scenery).
    bool isBullet() const { return isBullet_; }
    void SetBullet(bool bullet);

    int constraints() const { return constraints_; }
    void SetConstraints(int constraints);
    bool freezeRotation() const { return (constraints_ & RigidbodyConstraints::FreezeRotationY) != 0; }
    void SetFreezeRotation(bool freeze);

    glm::vec3 velocity() const;
    void SetVelocity(glm::vec3 velocity);
    // Radians per second about the vertical axis, in the sense of a growing yaw.
    float angularVelocity() const;
    void SetAngularVelocity(float radiansPerSecond);

    // Where the body is (the Transform's height).
    glm::vec3 position() const;

    // Dynamic bodies only (kinematic ones ignore forces).
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);

    // Stops the body (velocity zero) until something touches it, a force or velocity wakes it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    bool isKinematic_ = false;
    float mass_ = 1;
    float linearDamping_ = 0;
    float angularDamping_ = 0.05f;
    bool useGravity_ = false;
    bool isBullet_ = false;
    int constraints_ = RigidbodyConstraints::None;
    glm::vec3 velocity_{0.0f};  // while there is no body; the vertical part always
    float angularVelocity_ = 0;
    float verticalAcceleration_ = 0;  // forces gathered for the next step

    PhysicsWorld* physics_ = nullptr;
    b2Body* body_ = nullptr;
    std::uint64_t physicsId_ = 0;
    GroundPose syncedPose_;          // the Transform's pose when the body was last written or teleported
    std::uint64_t syncedStamp_ = 0;  // Transform::ChainStamp when syncedPose_ was last compared
    glm::vec2 lastBodyPosition_{0.0f};
    float lastBodyAngle_ = 0;
    glm::vec2 preStepPosition_{0.0f};
    bool massDirty_ = true;
};

}  // namespace kestrel
