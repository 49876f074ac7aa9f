#pragma once
#include "platform/net/Value.h"

#include <string>

namespace kestrel {

// One entry of a lobby's room list; `removedFromList` says the room is gone or hidden.
struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    Properties customProperties;  // the lobby-visible ones
    bool removedFromList = false;
};

}  // namespace kestrel
