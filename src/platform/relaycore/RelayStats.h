#pragma once
// The relay's counters, printed periodically and at shutdown.
#include <cstdint>
#include <string>

namespace kestrel::relay {

struct RelayStats {
    std::uint64_t peers = 0;  // connected now
    std::uint64_t rooms = 0;  // open now
    std::uint64_t framesIn = 0;
    std::uint64_t messagesIn = 0;  // records
    std::uint64_t bytesIn = 0;
    std::uint64_t messagesOut = 0;  // per receiver
    std::uint64_t bytesOut = 0;     // per receiver, in frames
    std::uint64_t framesOut = 0;    // datagram payloads handed to the transport
    std::uint64_t updatesReplaced =
        0;                        // stream updates a newer one of the same view replaced before the tick
    std::uint64_t malformed = 0;  // undecodable or wrong parameters
    std::uint64_t oversized = 0;
    std::uint64_t unknown = 0;  // unknown or out-of-place operation
    std::uint64_t timeouts = 0;
    std::uint64_t errorsSent = 0;  // error replies (no room, name in use, ...)
    std::uint64_t away = 0;        // members whose places are kept now
    std::uint64_t rejoins = 0;     // members that came back into their places
    std::uint64_t rejoinsRefused = 0;
    std::uint64_t updatesLate = 0;  // came after their tick and went with the next update of the view
    std::uint64_t peersMoved = 0;
    std::uint64_t redirects = 0;  // joins sent to the relay process serving the room   // greeted peers sent
                                  // to another endpoint of this relay

    std::uint64_t drops() const { return malformed + oversized + unknown; }
    std::string ToJson() const;
};

}  // namespace kestrel::relay
