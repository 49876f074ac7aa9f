#include "platform/physics/Physics.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

namespace kestrel {

PhysicsWorld* Physics::Current(const char* operation) {
    World* world = World::Current();
    if (!world) {
        Log::Error("Physics.{0} called outside a World", operation);
        return nullptr;
    }
    return &PhysicsWorld::Of(*world);
}

std::vector<Collider*> Physics::OverlapSphere(glm::vec3 center, float radius, int layerMask,
                                              bool includeTriggers) {
    PhysicsWorld* p = Current("OverlapSphere");
    return p ? p->OverlapSphere(center, radius, layerMask, includeTriggers) : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                                           int layerMask, bool includeTriggers) {
    PhysicsWorld* p = Current("OverlapBox");
    return p ? p->OverlapBox(center, halfExtents, rotation, layerMask, includeTriggers)
             : std::vector<Collider*>{};
}

std::optional<RaycastHit> Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                           int layerMask, bool includeTriggers) {
    PhysicsWorld* p = Current("Raycast");
    return p ? p->Raycast(origin, direction, maxDistance, layerMask, includeTriggers) : std::nullopt;
}

std::vector<RaycastHit> Physics::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            int layerMask, bool includeTriggers) {
    PhysicsWorld* p = Current("RaycastAll");
    return p ? p->RaycastAll(origin, direction, maxDistance, layerMask, includeTriggers)
             : std::vector<RaycastHit>{};
}

std::optional<RaycastHit> Physics::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                              float maxDistance, int layerMask, bool includeTriggers) {
    PhysicsWorld* p = Current("SphereCast");
    return p ? p->SphereCast(origin, radius, direction, maxDistance, layerMask, includeTriggers)
             : std::nullopt;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsWorld* p = Current("IgnoreLayerCollision")) p->IgnoreLayerCollision(layerA, layerB, ignore);
}

}  // namespace kestrel
