/*
 * Turns a range into a flight time in Setup, then steps the bullet forward each frame in Update
 * until that time runs out and it despawns.
 */
#include "combat/GunBulletItem.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace kestrel {

void GunBulletItem::Setup(CommonSkillLevel, glm::vec3 forward, float range) {
    cachePosition = transform().position();
    transform().LookAt(cachePosition + forward);
    velocity = forward;
    // A range of 10 at speed 25 gives 0.4 seconds.
    timeMove = speed > 0 ? range / speed : 0;
    ShowMuzzle();
}

void GunBulletItem::Update() {
    if (timeMove <= 0) return;
    const float dt = world().time().deltaTime;
    timeMove -= dt;
    glm::vec3 p = transform().position();
    p += glm::vec3(velocity.x * dt * speed, forwardY * dt, velocity.z * dt * speed);
    transform().SetPosition(p);
    if (timeMove <= 0) Despawn();
}

}  // namespace kestrel
