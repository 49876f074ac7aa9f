#pragma once
// How lobby code reaches the process-wide managers of its own world: the registered instance or
// null, never a temporary one and never through another world.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <cstdint>
#include <string>
#include <typeinfo>

namespace kestrel {

class KestrelConfig;

namespace LobbyLinks {

template <class T>
T* Registered(World& world) {
    Component* c = world.SingletonSlot(typeid(T)).get();
    return c && !c->destroying() ? static_cast<T*>(c) : nullptr;
}

// The registered instance, or a new one on an object of its own (kept with `world`'s scenes as
// the manager itself decides).
template <class T>
T& Ensure(World& world, const std::string& objectName) {
    if (T* found = Registered<T>(world)) return *found;
    return world.CreateObject(objectName).AddComponent<T>();
}

// The settings enabled in this world, or null.
KestrelConfig* Settings(World& world);

// Unix seconds now: the flow's wall clock of this world (what box countdowns are measured
// against), else the system clock.
std::int64_t Now(World& world);

}  // namespace LobbyLinks

}  // namespace kestrel
