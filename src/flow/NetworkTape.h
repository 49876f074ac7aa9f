#pragma once
// What one client of a relay battle received, in order: every event its transport reported
// (connected, a message's bytes, disconnected), numbered by the transport's service round, and
// when its driver made the room. Played back by NetworkTape::Player in place of the network, the
// same client plays the same battle again with no relay at all: what it sends goes nowhere.
#include "platform/net/IClientTransport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

struct NetworkTape {
    enum Kind : std::uint8_t { kConnected = 0, kReceived = 1, kDisconnected = 2 };
    struct Entry {
        std::uint64_t at = 0;  // the transport's service round
        Kind kind = kReceived;
        std::string bytes;
    };
    std::vector<Entry> entries;      // in order
    std::int64_t createRoomAt = -1;  // the driver's round after which the client made its room (-1: never)
    float clockRate = 1;             // the client's clock rate over a real network paced faster

    // Wraps `inner`, recording into `tape` what it reports.
    static std::unique_ptr<IClientTransport> Recorder(std::unique_ptr<IClientTransport> inner,
                                                      std::shared_ptr<NetworkTape> tape);
    // Reports what `tape` recorded, round by round; sends nothing anywhere.
    static std::unique_ptr<IClientTransport> Player(std::shared_ptr<const NetworkTape> tape);
};

}  // namespace kestrel
