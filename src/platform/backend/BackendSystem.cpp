/*
 * Finds a world's backend client through its registered system; the system keeps ownership.
 */
#include "platform/backend/BackendSystem.h"

#include "platform/core/World.h"

namespace kestrel {

IBackendClient* BackendSystem::Of(World& world) {
    BackendSystem* system = world.GetSystem<BackendSystem>();
    return system ? &system->client() : nullptr;
}

}  // namespace kestrel
