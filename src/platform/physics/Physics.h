/*
 * Gives callers static entry points to the physics queries and the layer matrix, with the World as
 * first argument in place of a PhysicsWorld. The defaults make a short call the broadest one: all
 * layers, triggers included, and casts as long as MaxCastDistance.
 */
#pragma once
// Shorthands for queries on the physics of a World (PhysicsWorld::Of(world)). See PhysicsWorld.
#include "platform/physics/PhysicsWorld.h"

namespace kestrel {

// Has no members besides static ones, so nothing needs an instance.
class Physics {
public:
    static constexpr int AllLayers = PhysicsWorld::AllLayers;

    static std::vector<Collider*> OverlapSphere(World& world, glm::vec3 center, float radius,
                                                int layerMask = AllLayers, bool includeTriggers = true);
    // The default rotation is the identity (w first), which leaves the box along the world axes.
    static std::vector<Collider*> OverlapBox(World& world, glm::vec3 center, glm::vec3 halfExtents,
                                             glm::quat rotation = glm::quat(1, 0, 0, 0),
                                             int layerMask = AllLayers, bool includeTriggers = true);
    static std::optional<RaycastHit> Raycast(World& world, glm::vec3 origin, glm::vec3 direction,
                                             float maxDistance = PhysicsWorld::MaxCastDistance,
                                             int layerMask = AllLayers, bool includeTriggers = true);
    static std::vector<RaycastHit> RaycastAll(World& world, glm::vec3 origin, glm::vec3 direction,
                                              float maxDistance = PhysicsWorld::MaxCastDistance,
                                              int layerMask = AllLayers, bool includeTriggers = true);
    static std::optional<RaycastHit> SphereCast(World& world, glm::vec3 origin, float radius,
                                                glm::vec3 direction,
                                                float maxDistance = PhysicsWorld::MaxCastDistance,
                                                int layerMask = AllLayers, bool includeTriggers = true);
    // Leaving out ignore switches collisions off; pass false to switch them on again. Layers
    // outside 0..31 are logged and change nothing.
    static void IgnoreLayerCollision(World& world, int layerA, int layerB, bool ignore = true);
};

}  // namespace kestrel
