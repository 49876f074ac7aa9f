#pragma once
// Small enumerations shared by the relay and its clients.
#include <cstdint>

namespace kestrel {

enum class LobbyType : std::uint8_t { Default = 0, SqlLobby = 2 };

// Who receives a raised event or a remote call.
enum class ReceiverGroup : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };

enum class MatchmakingMode : std::uint8_t { FillRoom = 0, SerialMatching = 1, RandomMatching = 2 };

enum class ErrorCode : std::int32_t {
    Ok = 0,
    InvalidOperation = 1,  // not allowed in this state (not connected, already in a room...)
    VersionMismatch = 2,
    NoRandomMatchFound = 3,
    GameIdAlreadyExists = 4,
    GameDoesNotExist = 5,
    GameFull = 6,
    GameClosed = 7,
    InvalidFilter = 8,
    LimitReached = 9,  // too many rooms, properties too large
    InvalidArgument = 10,
    RejoinRefused = 11,  // no place kept for that actor and ticket (the window passed, or a wrong ticket)
    NotAuthorized = 12,  // signed-in players only: no, a forged or an expired join ticket
    RoomElsewhere = 13,  // another relay process serves the room: RelayAddress says where
    DirectoryUnavailable = 14,  // the relays' shared room directory cannot be reached
};

// The relay's wire protocol version, checked on Connect.
inline constexpr std::uint8_t kProtocolVersion = 2;

}  // namespace kestrel
