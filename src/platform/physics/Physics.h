#pragma once
// Queries on the physics of the current World (World::Current()), for game code that has no
// World at hand. Outside any World they log an error and find nothing. See PhysicsWorld.
#include "platform/physics/PhysicsWorld.h"

namespace kestrel {

class Physics {
public:
    static constexpr int AllLayers = PhysicsWorld::AllLayers;

    static std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, int layerMask = AllLayers,
                                                bool includeTriggers = true);
    static std::vector<Collider*> OverlapBox(glm::vec3 center, glm::vec3 halfExtents,
                                             glm::quat rotation = glm::quat(1, 0, 0, 0),
                                             int layerMask = AllLayers, bool includeTriggers = true);
    static std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                             float maxDistance = PhysicsWorld::MaxCastDistance,
                                             int layerMask = AllLayers, bool includeTriggers = true);
    static std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                              float maxDistance = PhysicsWorld::MaxCastDistance,
                                              int layerMask = AllLayers, bool includeTriggers = true);
    static std::optional<RaycastHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                float maxDistance = PhysicsWorld::MaxCastDistance,
                                                int layerMask = AllLayers, bool includeTriggers = true);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);

private:
    static PhysicsWorld* Current(const char* operation);
};

}  // namespace kestrel
