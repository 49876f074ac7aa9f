#pragma once
// What a relay program may add to the core's room logic without changing it: a say on who
// may enter a room, and a look at each room's membership and events (before they are passed
// on). The core calls these on its own thread; a hook answers through the core's
// SendToActors. The offline relay inside the client has none.
#include "platform/net/Message.h"
#include "platform/net/Value.h"
#include "platform/relaycore/Room.h"

#include <cstdint>
#include <string>

namespace kestrel::relay {

class RelayHooks {
public:
    virtual ~RelayHooks() = default;
    // A peer asks to create or join a room with `request` (CreateRoom, JoinRoom or
    // JoinRandomRoom). Empty: let it try; otherwise the refusal it is told.
    virtual std::string AdmitToRoom(PeerId peer, const Message& request) = 0;
    // A peer that showed the rejoin token of `actor` in `room` asks for that place back with
    // `request` (RejoinRoom). Empty: it may; otherwise the refusal it is told (the place stays kept).
    virtual std::string AdmitRejoin(PeerId peer, const Room& room, int actor, const Message& request) {
        (void)peer, (void)room, (void)actor, (void)request;
        return {};
    }
    // The peer took actor number `actor` in `room`.
    virtual void OnEntered(const Room& room, int actor, PeerId peer, const Properties& properties) = 0;
    // The actor left `room` for good (the room may be about to close: `room.actors` is empty).
    virtual void OnLeft(const Room& room, int actor) = 0;
    // The room closes with its last member.
    virtual void OnRoomClosed(const Room& room) = 0;
    // An event raised in `room` by `sender`, before it is passed on.
    virtual void OnRoomEvent(const Room& room, int sender, std::uint8_t code, const Value* data) = 0;
    // The peer's connection is gone.
    virtual void OnPeerGone(PeerId peer) = 0;
};

}  // namespace kestrel::relay
