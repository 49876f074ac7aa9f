#pragma once
#include "platform/net/Value.h"

#include <string>
#include <vector>

namespace kestrel {

struct RoomOptions {
    int maxPlayers = 0;  // 0: the relay's maximum
    bool isOpen = true;
    bool isVisible = true;
    Properties customRoomProperties;
    std::vector<std::string> customRoomPropertiesForLobby;
    // The relay caches nothing, so this is carried and reported only.
    bool cleanupCacheOnLeave = true;
};

}  // namespace kestrel
