/*
 * Moves a hero along a straight line for a limited time and probes for static objects ahead.
 */
#include "combat/ChargeMotion.h"

#include "character/PlayerManager.h"
#include "foundation/LayerNames.h"
#include "platform/core/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace kestrel {

bool ChargeMotion::Advance(PlayerManager& owner, float dt) {
    // Time is taken off before the move, so the last frame moves nothing: 0.01 s left and a dt of
    // 0.02 return false.
    timeLeft_ -= dt;
    if (timeLeft_ <= 0) return false;
    glm::vec3 p = owner.GetPosition() + direction_ * speed_ * dt;
    owner.SetPosition(p.x, p.z);
    return true;
}

bool ChargeMotion::WallAhead(World& world, const PlayerManager& owner) const {
    glm::vec3 p = owner.GetPosition();
    auto hit = PhysicsWorld::Of(world).Raycast({p.x, probeHeight_, p.z}, direction_, kWallProbe,
                                               Layers::Mask({LayerNames::STATIC_OBJECT}), false);
    return static_cast<bool>(hit);
}

}  // namespace kestrel
