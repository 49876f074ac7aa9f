#pragma once
// A lobby: its members receive the room list of its rooms.
#include "platform/net/NetEnums.h"
#include "platform/relaycore/Room.h"

#include <set>
#include <string>

namespace kestrel::relay {

struct Lobby {
    std::string name;
    LobbyType type = LobbyType::Default;
    std::set<PeerId> members;
    std::set<std::string> rooms;       // room keys
    std::set<std::string> dirtyRooms;  // room names whose entry changed since the last update
};

}  // namespace kestrel::relay
