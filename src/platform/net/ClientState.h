#pragma once
#include <cstdint>

namespace kestrel {

// Where a realtime client stands with the relay.
enum class ClientState : std::uint8_t {
    Disconnected,
    Connecting,         // transport up, waiting for the relay's welcome
    ConnectedToMaster,  // welcomed; in no room
    Joining,            // create/join request sent
    Joined,             // in a room
    Leaving,            // leave request sent
    Reconnecting,       // the connection went while in a room: reconnecting to rejoin it
};

const char* ToString(ClientState state);

}  // namespace kestrel
