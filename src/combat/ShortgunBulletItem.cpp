/*
 * Moves a pellet by hand each frame and despawns it when the flight time worked out in Setup runs
 * out.
 */
#include "combat/ShortgunBulletItem.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace kestrel {

void ShortgunBulletItem::Setup(CommonSkillLevel, float range, float angle, float) {
    // Range 4 at speed 8 gives 0.5 s of flight.
    timeMove = speed > 0 ? range / speed : 0;
    transform().SetEulerAngles({0.0f, angle, 0.0f});
    cachePosition = transform().position();
    ShowMuzzle();
}

void ShortgunBulletItem::Update() {
    if (timeMove <= 0) return;
    const float dt = world().time().deltaTime;
    timeMove -= dt;
    glm::vec3 f = transform().forward();
    glm::vec3 p = transform().position();
    // forwardY is not scaled by speed, so the rate of sinking stays the same however fast the
    // pellet flies.
    p += glm::vec3(f.x * dt * speed, forwardY * dt, f.z * dt * speed);
    transform().SetPosition(p);
    if (timeMove <= 0) Despawn();
}

}  // namespace kestrel
