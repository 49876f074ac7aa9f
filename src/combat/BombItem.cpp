/*
 * Flies the bomb ball and turns it into an explosion. Setup aims and launches it through ToPoint,
 * FixedUpdate then adds gravity, handles the landing and watches for rest, and CreateAffect passes
 * thrower, radius and damage to a pooled BombAffect. Awake has to run before Setup, since the
 * launch speed depends on the gravity computed there.
 */
#include "combat/BombItem.h"

#include "combat/BombAffect.h"
#include "foundation/Extention.h"
#include "foundation/ObjectPools.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace kestrel {

void BombItem::Awake() {
    if (!rb) {
        if (auto* body = gameObject().GetComponent<Rigidbody>()) rb = Ref<Rigidbody>(body);
    }
    // FixedUpdate adds the ball's own gravity, so the engine's would come on top and shorten the
    // arc.
    if (Rigidbody* body = rb.get()) body->SetUseGravity(false);
    gravity = glm::vec3(0.0f, gravityScale * globalGravity, 0.0f);
}

float BombItem::LaunchSpeed(float g, float theta, float y0, float yt, float d) {
    // Flight time is d / (v * cos(theta)); setting the fall 0.5 * g * t^2 equal to this sum and
    // solving for v gives the speed. With g 19.62, 10 degrees, a height drop of 1 and d 5, the sum
    // is about 1.88 and the speed about 11.6.
    const float drop = y0 - yt + d * std::tan(theta);
    if (!(drop > 0) || !(d > 0)) return 0;  // a target too high above the hand: just let go
    return (1.0f / std::cos(theta)) * std::sqrt(0.5f * g * d * d / drop);
}

void BombItem::Setup(CommonSkillLevel, glm::vec3 forward, glm::vec3 spawn, glm::vec3 target, float explosionRadius) {
    transform().LookAt(transform().position() + forward);
    radius = explosionRadius;
    isMoving = false;
    distance = glm::length(target - spawn);
    ToPoint(spawn, target);
}

void BombItem::ToPoint(glm::vec3 spawn, glm::vec3 target) {
    Rigidbody* body = rb.get();
    if (!body) return;
    const float g = glm::length(gravity);
    const float theta = glm::radians(initialAngle);
    const float y0 = transform().position().y;
    const float v = LaunchSpeed(g, theta, y0, target.y, distance);
    glm::vec3 local(0.0f, v * std::sin(theta), v * std::cos(theta));
    // Measured from +z, the axis the local launch vector points along, hence x before z: a target
    // straight along +x gives 90 degrees.
    const float yaw = std::atan2(target.x - spawn.x, target.z - spawn.z);
    glm::vec3 launch = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * local;

    body->SetLinearDamping(0);
    body->WakeUp();
    // The launch is added to the current velocity, so whatever a reused body still carries must go
    // first.
    body->SetVelocity(glm::vec3(0.0f));
    body->AddForce(launch, forceMode);
    Log::Info("Bomb launch velocity ({0}, {1}, {2})", launch.x, launch.y, launch.z);
    groundY_ = target.y;
    grounded_ = false;
    flying_ = true;
    isMoving = false;
    Ref<BombItem> self(this);
    // Until this fires the rest test is off, so a ball that has not yet picked up speed does not
    // explode in the hand.
    Extention::DelayCall(*this, kGraceSeconds, [self] {
        if (self) self->isMoving = true;
    });
}

void BombItem::FixedUpdate() {
    Rigidbody* body = rb.get();
    if (!body || !flying_) return;
    glm::vec3 p = transform().position();
    glm::vec3 v = body->velocity();
    // Only a falling ball can land; one launched from at or below the ground height is left to
    // rise first.
    if (!grounded_ && p.y <= groundY_ && v.y <= 0) {
        grounded_ = true;
        transform().SetPosition({p.x, groundY_, p.z});
        body->SetVelocity({v.x * landingKeep, 0.0f, v.z * landingKeep});
        body->SetLinearDamping(groundDamping);
        // Read again so that the rest test below sees the speed after landing: a ground speed of
        // 10 is now 2.
        v = body->velocity();
    }
    if (!grounded_) body->AddForce(gravity, ForceMode::Acceleration);
    if (isMoving && glm::length(v) <= ratio) {
        isMoving = false;
        // Ends the flight before exploding, so later steps return early and the ball explodes once
        // per launch.
        flying_ = false;
        body->Sleep();
        CreateAffect();
    }
}

void BombItem::CreateAffect() {
    ObjectPools* pools = ObjectPools::Of(world());
    GameObject* object = pools ? pools->SpawnObject(TemplateType::affect_bomb_item, transform().position()) : nullptr;
    if (BombAffect* affect = object ? object->GetComponent<BombAffect>() : nullptr) affect->SetUp(masterId, radius, damage);
    Despawn();
}

}  // namespace kestrel
