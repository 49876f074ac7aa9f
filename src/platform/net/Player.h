#pragma once
#include "platform/net/Value.h"

namespace kestrel {

// A member of the current room.
struct Player {
    int actorNumber = 0;
    Properties customProperties;
    bool isLocal = false;
};

}  // namespace kestrel
