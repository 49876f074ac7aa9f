#pragma once
// Limits and settings of one relay process.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel::relay {

struct RelayConfig {
    std::size_t maxMessageBytes = 16 * 1024;  // one incoming message
    std::size_t maxPropertyBytes = 4 * 1024;  // a player's or a room's encoded properties
    std::size_t maxRooms = 10000;
    int maxActorsPerRoom = 255;           // actor numbers must fit one byte
    std::size_t maxLobbyMembers = 10000;  // per lobby
    int sendRate = 10;                    // stream updates per second, told to clients
    // An event may wait this long for its receivers' next send tick, to share their frame
    // (0: it goes as soon as the core is done with the datagram that brought it).
    std::int64_t eventWaitMs = 0;
    std::int64_t peerTimeoutMs = 10000;  // silence after which a peer counts as gone
    // A member whose connection goes without a goodbye keeps its place (actor number,
    // properties) this long, to rejoin with its ticket; 0: it leaves at once.
    std::int64_t rejoinWindowMs = 30000;
    std::string requiredAppVersion;  // empty: any version, partitioned by version
    // A relay for one local player (offline play): joining a room that does not exist, or
    // a random join that finds none, makes the room; a room made without a name gets
    // `defaultRoomName` while that is free (else "room-N").
    bool joinCreatesRoom = false;
    std::string defaultRoomName;
};

}  // namespace kestrel::relay
