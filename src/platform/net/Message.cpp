/*
 * Keeps a message's parameters as a flat list in insertion order and converts it to and from its
 * wire form. Set and Decode both keep keys unique, so Find can stop at the first hit, and whatever
 * Encode writes in that order Decode rebuilds in the same order. Decoding gives either a whole
 * message or nothing, never a partly filled one.
 */
#include "platform/net/Message.h"

#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"
#include "platform/net/ValueCodec.h"

namespace kestrel {

// Replaces the value in place when the key exists, so it keeps its position on the wire. Returns
// the message itself so calls can be chained.
Message& Message::Set(ParamKey key, Value value) {
    for (auto& [k, v] : params_) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    params_.emplace_back(key, std::move(value));
    return *this;
}

// The pointer leads into the parameter list: a later Set of a new key may move the list and leave
// it dangling.
const Value* Message::Find(ParamKey key) const {
    for (const auto& [k, v] : params_) {
        if (k == key) return &v;
    }
    return nullptr;
}

// A message without parameters is just two bytes, the operation and a zero count.
std::vector<std::uint8_t> Message::Encode() const {
    ByteWriter w;
    w.U8(static_cast<std::uint8_t>(op_));
    w.U8(static_cast<std::uint8_t>(params_.size()));
    for (const auto& [k, v] : params_) {
        w.U8(static_cast<std::uint8_t>(k));
        ValueCodec::Write(w, v);
    }
    return w.Take();
}

std::optional<Message> Message::Decode(std::span<const std::uint8_t> bytes, const TypeRegistry* registry) {
    ByteReader in(bytes);
    std::uint8_t op, count;
    if (!in.U8(op) || !in.U8(count)) return std::nullopt;
    Message m(static_cast<OpCode>(op));
    // The count is a single byte, so input can make this reserve at most 255 entries.
    m.params_.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::uint8_t key;
        Value v;
        if (!in.U8(key) || !ValueCodec::Read(in, v, registry)) return std::nullopt;
        // Searches only the parameters already accepted, so the second use of a key is the one
        // that fails the message.
        if (m.Find(static_cast<ParamKey>(key))) return std::nullopt;
        m.params_.emplace_back(static_cast<ParamKey>(key), std::move(v));
    }
    // Bytes left after the declared count mean the count and the content disagree.
    if (!in.AtEnd()) return std::nullopt;
    return m;
}

// The names are string literals, so callers may keep the pointer and must not free it.
const char* ToString(OpCode op) {
    switch (op) {
        case OpCode::Connect:
            return "Connect";
        case OpCode::JoinLobby:
            return "JoinLobby";
        case OpCode::LeaveLobby:
            return "LeaveLobby";
        case OpCode::CreateRoom:
            return "CreateRoom";
        case OpCode::JoinRoom:
            return "JoinRoom";
        case OpCode::JoinRandomRoom:
            return "JoinRandomRoom";
        case OpCode::LeaveRoom:
            return "LeaveRoom";
        case OpCode::SetPlayerProperties:
            return "SetPlayerProperties";
        case OpCode::SetRoomProperties:
            return "SetRoomProperties";
        case OpCode::RaiseEvent:
            return "RaiseEvent";
        case OpCode::Rpc:
            return "Rpc";
        case OpCode::StreamUpdate:
            return "StreamUpdate";
        case OpCode::Ping:
            return "Ping";
        case OpCode::RejoinRoom:
            return "RejoinRoom";
        case OpCode::Welcome:
            return "Welcome";
        case OpCode::Error:
            return "Error";
        case OpCode::LobbyJoined:
            return "LobbyJoined";
        case OpCode::LobbyLeft:
            return "LobbyLeft";
        case OpCode::RoomList:
            return "RoomList";
        case OpCode::RoomJoined:
            return "RoomJoined";
        case OpCode::RoomLeft:
            return "RoomLeft";
        case OpCode::PlayerJoined:
            return "PlayerJoined";
        case OpCode::PlayerLeft:
            return "PlayerLeft";
        case OpCode::MasterChanged:
            return "MasterChanged";
        case OpCode::PlayerPropertiesChanged:
            return "PlayerPropertiesChanged";
        case OpCode::RoomPropertiesChanged:
            return "RoomPropertiesChanged";
        case OpCode::EventData:
            return "EventData";
        case OpCode::RpcData:
            return "RpcData";
        case OpCode::StreamData:
            return "StreamData";
        case OpCode::Pong:
            return "Pong";
        case OpCode::Disconnecting:
            return "Disconnecting";
        case OpCode::RejoinTicket:
            return "RejoinTicket";
        case OpCode::PlayerAway:
            return "PlayerAway";
        case OpCode::PlayerReturned:
            return "PlayerReturned";
    }
    // Reached for a value that matches no case, which Decode can produce because it casts whatever
    // byte arrives. Without a default label, compilers can warn when an enumerator has no case.
    return "unknown";
}

}  // namespace kestrel
