#pragma once
#include "platform/net/Value.h"

namespace kestrel {

// A member of the current room.
struct Player {
    int actorNumber = 0;
    Properties customProperties;
    bool isLocal = false;
    bool isAway = false;  // lost its connection; its place is kept while it may rejoin
};

}  // namespace kestrel
