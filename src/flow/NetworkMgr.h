#pragma once
// The process-wide owner of the realtime connection: connects at start, joins the default
// lobby, publishes the player's hero, level and name, finds or creates a battle room and
// leaves it.
//
// A search joins a random open room and creates one when none can be joined. Room names are
// the six-digit clock form the players see, plus a random suffix that keeps two rooms made in
// the same second apart ("123456-9f3a0c"); a name the relay still refuses is drawn again.
// A search that cannot go on (no connection, the create refused) ends with OnSearchFailed and
// an error dialog. Cancelling withdraws the search: a join that completes afterwards leaves its
// room at once and starts nothing. A connection lost in a battle room is retried and the room
// rejoined (RealtimeClient's auto-rejoin) before the loss counts as a disconnection.
#include "foundation/SingletonComponent.h"
#include "platform/base/Event.h"
#include "platform/base/Random.h"
#include "platform/core/Routine.h"
#include "platform/net/IRealtimeListener.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kestrel {

class GameServerMgr;
class RealtimeClient;
class World;

class NetworkMgr : public SingletonComponent<NetworkMgr>, public IRealtimeListener {
public:
    static constexpr int MAX_PLAYER = 15;
    static constexpr float kConnectWaitSeconds = 5.0f;
    static constexpr int kCreateAttempts = 3;
    static constexpr const char* kTestLobby = "lobby_testing";

    bool IsJoinLobby = false;
    std::string masterIpAddress;
    // What to do when a room is joined; none = load the battle directly.
    std::function<void()> OnMatchFound;
    // Dresses the backend session object before it wakes (the server's AI tunings hook).
    std::function<void(GameServerMgr&)> objGameServerMgr;
    // A search gave up (the reason); the battle button becomes usable again.
    Event<const std::string&> OnSearchFailed;

    static NetworkMgr* Of(World& world);

    std::uint8_t HeroUsing() const { return heroUsing_; }
    bool IsJoinedRoom() const { return isJoinedRoom_; }
    bool IsSearching() const { return searching_; }
    // The name of the last room joined.
    const std::string& RoomName() const { return roomName_; }
    // A room name as the players see it: the part before the suffix.
    static std::string ShownRoomName(const std::string& name);
    // "<last six digits of the seconds>-<six hex digits>".
    static std::string MakeRoomName(std::int64_t unixSeconds, Random& rng);

    void Connect();
    void UpdateUserInfo();
    void Battle(bool offline, std::function<void()> onMatchFound = {});
    bool CancleFindMatch();
    void CloseTheRoom();
    void LeaveGame();
    // Creates the backend session object, once per run.
    void ActiveGameServer();

    void Initiate() override;
    void Start() override;
    void OnDestroy() override;

    void OnConnectedToMaster() override;
    void OnDisconnected(const std::string& reason) override;
    void OnJoinedLobby() override;
    void OnJoinedRoom() override;
    void OnJoinRandomFailed(ErrorCode code, const std::string& message) override;
    void OnCreateRoomFailed(ErrorCode code, const std::string& message) override;
    void OnJoinRoomFailed(ErrorCode code, const std::string& message) override;
    void OnLeftRoom() override;
    void OnRoomListUpdate(const std::vector<RoomInfo>& changed) override;

private:
    RealtimeClient& client() const;
    Routine Search(bool offline);
    void JoinRandom();
    void CreateRoom();
    void Fail(const std::string& reason);
    bool TestLobby() const;

    std::uint8_t heroUsing_ = 0;
    bool isJoinedRoom_ = false;
    bool searching_ = false;
    bool withdrawn_ = false;     // cancelled: the next room joined is left at once
    bool goingOffline_ = false;  // disconnecting from the relay to play offline
    int createAttempts_ = 0;
    RoutineId search_ = 0;
    bool listening_ = false;
    bool gameServerActive_ = false;
    std::string roomName_;
    Random rng_;
};

}  // namespace kestrel
