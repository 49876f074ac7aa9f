/*
 * Forwards each call to the PhysicsWorld of the given World and holds no state of its own. The
 * lookup goes through PhysicsWorld::Of, which adds the system when the World has none, so even a
 * first query leaves a physics system behind.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"

namespace kestrel {

// The returned pointers don't own their colliders; a caller that keeps them must allow for
// colliders destroyed later.
std::vector<Collider*> Physics::OverlapSphere(World& world, glm::vec3 center, float radius, int layerMask,
                                              bool includeTriggers) {
    return PhysicsWorld::Of(world).OverlapSphere(center, radius, layerMask, includeTriggers);
}

std::vector<Collider*> Physics::OverlapBox(World& world, glm::vec3 center, glm::vec3 halfExtents,
                                           glm::quat rotation, int layerMask, bool includeTriggers) {
    return PhysicsWorld::Of(world).OverlapBox(center, halfExtents, rotation, layerMask, includeTriggers);
}

std::optional<RaycastHit> Physics::Raycast(World& world, glm::vec3 origin, glm::vec3 direction,
                                           float maxDistance, int layerMask, bool includeTriggers) {
    return PhysicsWorld::Of(world).Raycast(origin, direction, maxDistance, layerMask, includeTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(World& world, glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, int layerMask, bool includeTriggers) {
    return PhysicsWorld::Of(world).RaycastAll(origin, direction, maxDistance, layerMask, includeTriggers);
}

std::optional<RaycastHit> Physics::SphereCast(World& world, glm::vec3 origin, float radius,
                                              glm::vec3 direction, float maxDistance, int layerMask,
                                              bool includeTriggers) {
    return PhysicsWorld::Of(world).SphereCast(origin, radius, direction, maxDistance, layerMask,
                                              includeTriggers);
}

// Changes the matrix of this World alone and reaches contacts that already exist, since the
// PhysicsWorld refilters its fixtures.
void Physics::IgnoreLayerCollision(World& world, int layerA, int layerB, bool ignore) {
    PhysicsWorld::Of(world).IgnoreLayerCollision(layerA, layerB, ignore);
}

}  // namespace kestrel
