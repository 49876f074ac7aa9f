#pragma once
// One connected client as the relay sees it.
#include "platform/net/Frame.h"
#include "platform/net/Value.h"
#include "platform/relaycore/Room.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::relay {

// What waits to go to one peer: reliable and unreliable records, and the newest stream
// update of each (sender, view) since the last send tick, whose data sits in `arena`.
struct Outbox {
    struct Stream {
        std::int32_t sender = 0;
        std::int32_t view = 0;
        std::int64_t sent = 0;
        std::uint32_t at = 0, length = 0;
    };
    FrameWriter reliable, unreliable;
    std::vector<Stream> streams;
    std::vector<std::uint8_t> arena;
    bool waiting = false;    // listed to go out before the next tick (something other than streams)
    std::int64_t dueMs = 0;  // while waiting: when it goes at the latest
    bool empty() const { return reliable.empty() && unreliable.empty() && streams.empty(); }
};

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
    Outbox out;
};

}  // namespace kestrel::relay
