#pragma once
// One connected client as the relay sees it.
#include "platform/net/Value.h"
#include "platform/relaycore/Room.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::relay {

struct Peer {
    PeerId id = 0;
    bool greeted = false;  // Connect accepted
    std::string appVersion;
    Properties properties;
    std::string lobbyKey;  // empty: in no lobby
    std::string roomKey;   // empty: in no room
    int actor = 0;
    std::vector<std::uint8_t> rejoinToken;  // of its current room (empty: none)
    std::int64_t lastSeenMs = 0;
};

}  // namespace kestrel::relay
