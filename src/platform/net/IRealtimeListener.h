#pragma once
// Callbacks of a realtime client, all delivered from RealtimeClient::Service on the
// caller's thread. Override what you need.
#include "platform/net/EventData.h"
#include "platform/net/NetEnums.h"
#include "platform/net/Player.h"
#include "platform/net/RoomInfo.h"

#include <string>
#include <vector>

namespace kestrel {

class IRealtimeListener {
public:
    virtual ~IRealtimeListener() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(const std::string& /*reason*/) {}
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*changed*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
    virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
    virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
    // Another member lost its connection (its place is kept for the rejoin window), or came back.
    virtual void OnPlayerAway(const Player& /*player*/) {}
    virtual void OnPlayerReturned(const Player& /*player*/) {}
    // This client's connection went while it was in a room and it tries to get back in
    // (OnDisconnected follows only when it gives up), then it is back in the same room with
    // the same actor number. Changes it missed come first: members that left
    // (OnPlayerLeftRoom), members that came (OnPlayerEnteredRoom), a new master
    // (OnMasterClientSwitched). Events raised while it was away are lost.
    virtual void OnConnectionInterrupted(const std::string& /*reason*/) {}
    virtual void OnRejoinedRoom() {}
    virtual void OnRoomPropertiesUpdate(const Properties& /*changed*/) {}
    virtual void OnPlayerPropertiesUpdate(const Player& /*player*/, const Properties& /*changed*/) {}
    virtual void OnEvent(const EventData& /*event*/) {}
    // Any other error reply from the relay.
    virtual void OnError(ErrorCode /*code*/, const std::string& /*message*/) {}
};

}  // namespace kestrel
