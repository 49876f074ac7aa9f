/*
 * Turns realtime callbacks into a record that a test can read afterwards. State changes append a
 * short word to log, with the actor number where a player is concerned, and failures go through
 * Fail, which also keeps the code and text. Room list updates and events go to vectors of their
 * own, so log does not show when they came. Nothing is cleared, so a reused recorder still holds
 * its earlier entries.
 */
#pragma once
// A realtime listener for tests: what happened, in order, as short strings.
#include "platform/net/EventData.h"
#include "platform/net/IRealtimeListener.h"
#include "platform/net/RoomInfo.h"

#include <string>
#include <vector>

namespace kestrel::test {

// A listener that records what happened, in order.
class Recorder : public IRealtimeListener {
public:
    std::vector<std::string> log;
    std::vector<EventData> events;
    std::vector<RoomInfo> roomUpdates;
    // Holds the latest failure, and a later success does not reset it.
    ErrorCode lastError = ErrorCode::Ok;
    std::string lastErrorText;
    std::string disconnectReason;

    void OnConnectedToMaster() override { log.push_back("connected"); }
    void OnDisconnected(const std::string& reason) override {
        disconnectReason = reason;
        log.push_back("disconnected");
    }
    void OnJoinedLobby() override { log.push_back("lobby"); }
    void OnLeftLobby() override { log.push_back("leftLobby"); }
    void OnRoomListUpdate(const std::vector<RoomInfo>& changed) override {
        // Batches are appended without merging, so a room that changes twice has two entries, the
        // newer one later.
        roomUpdates.insert(roomUpdates.end(), changed.begin(), changed.end());
    }
    void OnCreatedRoom() override { log.push_back("created"); }
    void OnCreateRoomFailed(ErrorCode c, const std::string& m) override { Fail("createFailed", c, m); }
    void OnJoinedRoom() override { log.push_back("joined"); }
    void OnJoinRoomFailed(ErrorCode c, const std::string& m) override { Fail("joinFailed", c, m); }
    void OnJoinRandomFailed(ErrorCode c, const std::string& m) override { Fail("randomFailed", c, m); }
    void OnLeftRoom() override { log.push_back("left"); }
    void OnPlayerEnteredRoom(const Player& p) override {
        log.push_back("enter " + std::to_string(p.actorNumber));
    }
    void OnPlayerLeftRoom(const Player& p) override {
        log.push_back("leave " + std::to_string(p.actorNumber));
    }
    void OnMasterClientSwitched(const Player& p) override {
        log.push_back("master " + std::to_string(p.actorNumber));
    }
    void OnPlayerAway(const Player& p) override { log.push_back("away " + std::to_string(p.actorNumber)); }
    void OnPlayerReturned(const Player& p) override {
        log.push_back("back " + std::to_string(p.actorNumber));
    }
    void OnConnectionInterrupted(const std::string&) override { log.push_back("interrupted"); }
    void OnRejoinedRoom() override { log.push_back("rejoined"); }
    void OnRoomPropertiesUpdate(const Properties&) override { log.push_back("roomProps"); }
    void OnPlayerPropertiesUpdate(const Player& p, const Properties&) override {
        log.push_back("playerProps " + std::to_string(p.actorNumber));
    }
    void OnEvent(const EventData& e) override { events.push_back(e); }
    void OnError(ErrorCode c, const std::string& m) override { Fail("error", c, m); }

    // Compares whole entries: after actor 2 enters, "enter 2" is found but "enter" is not. The
    // search covers the full log, so an entry from an earlier step of the test counts too.
    bool Saw(const std::string& what) const {
        for (const auto& l : log) {
            if (l == what) return true;
        }
        return false;
    }

private:
    // log keeps each failure in order, but the code and text are overwritten: after createFailed
    // and then joinFailed, just the second pair can be read.
    void Fail(const char* what, ErrorCode c, const std::string& m) {
        log.push_back(what);
        lastError = c;
        lastErrorText = m;
    }
};

}  // namespace kestrel::test
