#pragma once
// Registers the game's six value types with a client's serializer; do it once, before
// joining a room.
#include "platform/net/TypeRegistry.h"

namespace kestrel {

class NetCustomTypes {
public:
    static bool RegisterAll(TypeRegistry& registry);
};

}  // namespace kestrel
