#pragma once
// The first byte of every relay message (docs/protocol.md lists each one's parameters).
#include <cstdint>

namespace kestrel {

enum class OpCode : std::uint8_t {
    // client -> relay
    Connect = 1,
    JoinLobby = 2,
    LeaveLobby = 3,
    CreateRoom = 4,
    JoinRoom = 5,
    JoinRandomRoom = 6,
    LeaveRoom = 7,
    SetPlayerProperties = 8,
    SetRoomProperties = 9,
    RaiseEvent = 10,
    Rpc = 11,
    StreamUpdate = 12,
    Ping = 13,
    RejoinRoom = 20,  // back into the room a lost connection left, with its rejoin ticket
    // relay -> client
    Welcome = 64,
    Error = 65,
    LobbyJoined = 66,
    LobbyLeft = 67,
    RoomList = 68,
    RoomJoined = 69,
    RoomLeft = 70,
    PlayerJoined = 71,
    PlayerLeft = 72,
    MasterChanged = 73,
    PlayerPropertiesChanged = 74,
    RoomPropertiesChanged = 75,
    EventData = 76,
    RpcData = 77,
    StreamData = 78,
    Pong = 79,
    Disconnecting = 80,
    RejoinTicket = 90,    // what a member needs to rejoin its room after a lost connection
    PlayerAway = 91,      // a member lost its connection; its place is kept for the rejoin window
    PlayerReturned = 92,  // an away member rejoined
};

inline bool IsClientOp(OpCode op) {
    auto v = static_cast<std::uint8_t>(op);
    return (v >= 1 && v <= 13) || op == OpCode::RejoinRoom;
}
inline bool IsServerOp(OpCode op) {
    auto v = static_cast<std::uint8_t>(op);
    return (v >= 64 && v <= 80) || (v >= 90 && v <= 92);
}

const char* ToString(OpCode op);

}  // namespace kestrel
