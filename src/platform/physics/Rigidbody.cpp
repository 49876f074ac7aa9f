/*
 * Keeps a body's settings and passes them to its Box2D body while there is one. Each setter stores
 * the value first, so it also works with no body. Ground x and z map to Box2D's x and y, while
 * vertical speed and acceleration are held here. Mass changes are only marked, through massDirty_,
 * and applied later.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/base/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace kestrel {

Rigidbody::~Rigidbody() {
    if (physics_) physics_->Forget(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (body_) {
        // Box2D recomputes the mass from the fixtures when the type changes, so mass_ has to be
        // applied again.
        body_->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
        massDirty_ = true;
        physics_->sweepMoved_ = true;
        physics_->pending_ = true;
    }
}

void Rigidbody::SetMass(float mass) {
    // Written as !(mass > 0) so that NaN is refused along with zero and negatives; isfinite
    // refuses infinity.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error("Rigidbody mass must be positive, not {0}", mass);
        return;
    }
    mass_ = mass;
    massDirty_ = true;
    if (physics_) physics_->pending_ = true;
}

void Rigidbody::SetLinearDamping(float damping) {
    // A negative damping becomes 0, and so does NaN, because max keeps its first argument when the
    // comparison fails.
    linearDamping_ = std::max(0.0f, damping);
    if (body_) body_->SetLinearDamping(linearDamping_);
}

void Rigidbody::SetAngularDamping(float damping) {
    angularDamping_ = std::max(0.0f, damping);
    if (body_) body_->SetAngularDamping(angularDamping_);
}

void Rigidbody::SetBullet(bool bullet) {
    isBullet_ = bullet;
    if (body_) body_->SetBullet(bullet);
}

void Rigidbody::SetConstraints(int constraints) {
    // Bits outside FreezeAll are dropped. freezeRotation looks only at the Y bit, so freezing X or
    // Z rotation leaves the body turning.
    constraints_ = constraints & RigidbodyConstraints::FreezeAll;
    if (freezeRotation()) angularVelocity_ = 0;
    if (body_) body_->SetFixedRotation(freezeRotation());  // also stops its turning
    if (constraints_ & RigidbodyConstraints::FreezePositionY) velocity_.y = 0;
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    SetConstraints(freeze ? constraints_ | RigidbodyConstraints::FreezeRotation
                          : constraints_ & ~RigidbodyConstraints::FreezeRotation);
}

glm::vec3 Rigidbody::velocity() const {
    if (!body_) return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, velocity_.y, v.y};
}

void Rigidbody::SetVelocity(glm::vec3 velocity) {
    velocity_ = velocity;
    if (constraints_ & RigidbodyConstraints::FreezePositionY) velocity_.y = 0;
    if (body_) {
        body_->SetLinearVelocity({velocity.x, velocity.z});
        // Box2D wakes a body only for a nonzero ground velocity; {0, 5, 0} is zero to it, so the
        // body is woken here.
        if (velocity.y != 0) body_->SetAwake(true);
    }
}

float Rigidbody::angularVelocity() const {
    // Box2D's angle grows from x towards z here, opposite to yaw, so the sign is flipped on
    // reading and on writing.
    return body_ ? -body_->GetAngularVelocity() : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(float radiansPerSecond) {
    if (freezeRotation()) radiansPerSecond = 0;
    angularVelocity_ = radiansPerSecond;
    if (body_) body_->SetAngularVelocity(-radiansPerSecond);
}

glm::vec3 Rigidbody::position() const {
    const glm::vec3 p = transform().position();
    if (!body_) return p;
    const b2Vec2 b = body_->GetPosition();
    // The ground position comes from the body, which can differ from the Transform until the two
    // are synced.
    return {b.x, p.y, b.y};
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    if (!body_ || isKinematic_) return;
    // The body must have its current mass first, since Box2D divides forces and impulses by it and
    // the modes that ignore mass multiply by mass_ to cancel that.
    if (massDirty_) physics_->ApplyMass(*this);
    const float m = mass_;
    switch (mode) {
        case ForceMode::Force:
            body_->ApplyForceToCenter({force.x, force.z}, true);
            // With mass 2, a Force of {4, 6, 0} accelerates the body by 2 along x in Box2D and
            // adds 3 here for the next step; as an Impulse, the 3 goes straight into velocity_.y.
            verticalAcceleration_ += force.y / m;
            break;
        case ForceMode::Acceleration:
            body_->ApplyForceToCenter({force.x * m, force.z * m}, true);
            verticalAcceleration_ += force.y;
            break;
        case ForceMode::Impulse:
            body_->ApplyLinearImpulseToCenter({force.x, force.z}, true);
            velocity_.y += force.y / m;
            break;
        case ForceMode::VelocityChange:
            body_->ApplyLinearImpulseToCenter({force.x * m, force.z * m}, true);
            velocity_.y += force.y;
            break;
    }
    if (constraints_ & RigidbodyConstraints::FreezePositionY) {
        velocity_.y = 0;
        verticalAcceleration_ = 0;
    }
}

void Rigidbody::Sleep() {
    velocity_ = glm::vec3(0.0f);
    verticalAcceleration_ = 0;
    angularVelocity_ = 0;
    // Putting a Box2D body to sleep also zeroes its velocities and pending forces.
    if (body_) body_->SetAwake(false);
}

void Rigidbody::WakeUp() {
    if (body_) body_->SetAwake(true);
}

bool Rigidbody::IsSleeping() const {
    return body_ && !body_->IsAwake();
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(world()).Register(*this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->Unregister(*this);
}

}  // namespace kestrel
