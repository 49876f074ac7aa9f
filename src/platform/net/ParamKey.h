#pragma once
// Keys of a relay message's parameters.
#include <cstdint>

namespace kestrel {

enum class ParamKey : std::uint8_t {
    AppVersion = 1,           // string
    ProtocolVersion = 2,      // byte
    ServerTime = 3,           // int64, relay clock in ms
    ClientTime = 4,           // int64, echoed in Pong
    ErrorCode = 5,            // int32 (ErrorCode)
    ErrorMessage = 6,         // string
    RequestOp = 7,            // byte: the operation an Error answers
    SendRate = 8,             // int32, stream updates per second
    SendPhase = 9,            // int32: ms past each multiple of the send interval when the room's updates go out
    LobbyName = 10,           // string ("" = default lobby)
    LobbyType = 11,           // byte (LobbyType)
    Filter = 12,              // string
    ExpectedMaxPlayers = 13,  // int32, 0 = any
    MatchmakingMode = 14,     // byte (MatchmakingMode)
    RoomName = 20,            // string
    MaxPlayers = 21,          // int32
    IsOpen = 22,              // bool
    IsVisible = 23,           // bool
    RoomProperties = 24,      // dictionary
    LobbyProperties = 25,     // array of strings: room properties shown in the lobby
    CleanupCache = 26,        // bool
    RoomList = 28,            // array of room entries
    Players = 29,             // array of [int32 actor, dictionary properties]
    MasterClient = 30,        // int32 actor
    ActorNumber = 31,         // int32 actor
    PlayerProperties = 32,    // dictionary
    EventCode = 40,           // byte
    Data = 41,                // any value
    Receivers = 42,           // byte (ReceiverGroup)
    TargetActors = 43,        // array of int32
    Reliable = 44,            // bool
    Sender = 45,              // int32 actor
    ViewId = 50,              // int32
    Method = 51,              // string
    Arguments = 52,           // array
    SentTime = 54,            // int64, sender's network time in ms
    Reason = 60,              // string
    RejoinToken = 70,         // byte array: the secret that gives a member its place back
    RejoinWindowMs = 71,      // int32: how long a lost member's place is kept
    MaxMessageBytes = 72,     // int32: the largest message the relay accepts
    JoinTicket = 80,          // string: the backend's signed word naming the joining account
    RelayAddress = 81,        // string HOST:PORT: the relay process that serves a room
};

}  // namespace kestrel
