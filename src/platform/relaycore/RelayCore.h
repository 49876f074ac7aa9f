#pragma once
// The relay's protocol logic, free of sockets and clocks: it is handed each peer's
// connection, bytes and departure with the current time, and answers through the sink.
// Rooms are partitioned by application version, so clients of different versions never
// meet. A message that is oversized, undecodable, out of place or has parameters of the
// wrong type is counted and its sender disconnected; ordinary failures (no room, a name
// in use, a bad filter) are error replies.
//
// Every datagram either way is a frame of records (platform/net/Frame.h). What goes to one
// peer is gathered in its outbox and handed to the sink as one reliable and one unreliable
// frame: stream updates once per room send tick (the newest of each view since the last
// tick), everything else as soon as the core is done with what it was handling (or, with
// deferred flushing, when the transport calls Flush). Stream and event payloads are never
// decoded here: the relay reads the record header and copies the data.
#include "platform/net/Frame.h"
#include "platform/net/Message.h"
#include "platform/net/NetEnums.h"
#include "platform/relaycore/Filter.h"
#include "platform/relaycore/Lobby.h"
#include "platform/relaycore/Peer.h"
#include "platform/relaycore/RelayConfig.h"
#include "platform/relaycore/RelayHooks.h"
#include "platform/relaycore/RelayStats.h"
#include "platform/relaycore/Room.h"
#include "platform/relaycore/RoomDirectoryLink.h"

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrel::relay {

struct RelaySink {
    // One frame for every peer in `to` (the core sends each frame to one peer).
    std::function<void(std::span<const PeerId> to, std::span<const std::uint8_t> bytes, bool reliable)> send;
    // Close the connection once what was sent to it has gone out.
    std::function<void(PeerId peer)> disconnect;
    // Where a peer that has just been greeted should go instead: the HOST:PORT of another
    // endpoint of this relay with more room. Empty (or no function): it stays. A peer sent
    // away is answered with RoomElsewhere to its Connect and the address, and disconnected.
    std::function<std::string(PeerId peer)> elsewhere;
};

class RelayCore {
public:
    RelayCore(RelayConfig config, RelaySink sink, std::uint32_t seed = 1);

    void OnConnected(PeerId peer, std::int64_t nowMs);
    // `goodbye`: the client closed its connection on purpose (it leaves its room at once);
    // otherwise the connection was lost and a member keeps its place for the rejoin window.
    void OnDisconnected(PeerId peer, std::int64_t nowMs, bool goodbye = false);
    void OnReceive(PeerId peer, std::span<const std::uint8_t> bytes, std::int64_t nowMs);
    // The transport refused a message of `bytes` from this peer before it arrived whole (it
    // exceeds the message limit): counted, and the peer is disconnected with the reason.
    void OnOversized(PeerId peer, std::size_t bytes, std::int64_t nowMs);
    // Drops peers silent for longer than the timeout; frees away members' places whose
    // rejoin window has passed.
    void Tick(std::int64_t nowMs);

    const RelayStats& stats() const { return stats_; }
    const RelayConfig& config() const { return config_; }
    const Room* FindRoom(const std::string& appVersion, const std::string& name) const;
    bool HasPeer(PeerId peer) const { return peers_.count(peer) != 0; }
    // Hooks of the relay program (not owned; null: none).
    void SetHooks(RelayHooks* hooks) { hooks_ = hooks; }
    // The directory shared with other relay processes (not owned; null: none, every room is
    // this process's alone). With one, a room name is claimed before the room is made, and a
    // join by name of a room not held here asks where it is: the peer waits for the answer
    // (RelayDirectory.cpp), and a room served elsewhere is answered with RoomElsewhere and
    // that relay's address.
    void SetDirectory(RoomDirectoryLink* directory) { directory_ = directory; }
    void OnDirectoryAnswer(const DirectoryAnswer& answer, std::int64_t nowMs);
    // The rooms other relays list now (the directory's latest view): lobbies are told what
    // changed, and a random join that finds no room here may be sent to one of them.
    void SetRemoteRooms(std::vector<ListedRoom> rooms, std::int64_t nowMs);
    // Sends to the listed actors of a room (actors not in it are skipped).
    void SendToActors(const Room& room, std::span<const int> actors, const Message& m);

    // Sends what is due: the outboxes of rooms whose send tick has come, then everything
    // else that waits. Without deferred flushing the core sends the waiting part itself at
    // the end of each call; the transport still calls this for the ticks.
    void Flush(std::int64_t nowMs);
    // The transport flushes after handling a batch of datagrams (answers to all of them go
    // out together).
    void SetDeferredFlush(bool deferred) { deferFlush_ = deferred; }
    // The earliest room send tick still to come (nowMs + interval when there is no room).
    std::int64_t NextSendMs(std::int64_t nowMs) const;
    int sendIntervalMs() const { return sendIntervalMs_; }
    // The largest frame the core hands to the sink for many small records (one datagram).
    static constexpr std::size_t kFrameBytes = 1200;

private:
    enum class Verdict { Ok, Malformed, Unknown };
    struct NewRoom {
        std::string name;  // empty: the default name, else a made-up one
        std::string lobbyKey, lobbyName;
        LobbyType lobbyType = LobbyType::Default;
        std::int32_t maxPlayers = 0;  // 0: as many as an actor number allows
        bool isOpen = true, isVisible = true, cleanupCache = true;
        Properties properties;
        std::vector<std::string> lobbyProperties;
        // With a directory: the name was made up here (another one is tried when another
        // process holds it), and how many made-up names were tried.
        bool madeUpName = false;
        int claimAttempts = 0;
    };

    Verdict Handle(Peer& peer, const Message& m, std::int64_t now);
    Verdict OnConnect(Peer& peer, const Message& m, std::int64_t now);
    Verdict OnJoinLobby(Peer& peer, const Message& m);
    Verdict OnCreateRoom(Peer& peer, const Message& m);
    // Checks and makes the room and puts the peer in it; false with an error reply to `op`.
    // `claimed`: the directory granted the name (without a directory every name is).
    bool MakeRoom(Peer& peer, OpCode op, NewRoom wanted, bool claimed = false);
    // Puts the peer in an existing room unless it is closed or full (an error to JoinRoom).
    void JoinExisting(Peer& peer, Room& room);
    Verdict OnJoinRoom(Peer& peer, const Message& m);
    Verdict OnJoinRandomRoom(Peer& peer, const Message& m);
    // The hooks' say on a room request; false with the refusal sent as error `op`.
    bool Admitted(Peer& peer, const Message& m, OpCode op);
    Verdict OnSetPlayerProperties(Peer& peer, const Message& m);
    Verdict OnSetRoomProperties(Peer& peer, const Message& m);
    Verdict OnRaiseEvent(Peer& peer, const Message& m);
    Verdict OnRpc(Peer& peer, const Message& m);
    Verdict OnStreamUpdate(Peer& peer, const Message& m);
    Verdict HandleRecord(Peer& peer, const FrameReader::Record& record, std::int64_t now, OpCode& op);
    // A stream update: queued for every other member, newest per view.
    Verdict OnUpdate(Peer& peer, const FrameUpdate& update);
    Verdict OnEvent(Peer& peer, const FrameEvent& event);
    // A client of the unframed protocol is told, in its own format, that it is not served.
    void RefuseUnframed(Peer& peer, std::span<const std::uint8_t> bytes);
    void QueueStream(Peer& to, std::int32_t sender, std::int32_t view, std::int64_t sent,
                     std::span<const std::uint8_t> data);
    // Appends `record` bytes of one kind to the peer's reliable or unreliable frame.
    FrameWriter& Space(Peer& to, bool reliable, std::size_t recordBytes, std::int64_t waitMs = 0);
    void FlushPeer(Peer& peer);
    void FlushWaiting();
    void Emit(PeerId to, std::span<const std::uint8_t> frame, bool reliable);
    // The end of a call from the transport.
    void Finish();
    std::int64_t NextTickAfter(std::int64_t now, int phase) const;

    // Reads the optional lobby parameters (default: the peer's lobby, else the default lobby).
    bool RequestedLobby(const Peer& peer, const Message& m, std::string& key, std::string& name,
                        LobbyType& type) const;
    Lobby& EnsureLobby(const std::string& key, const std::string& name, LobbyType type);
    bool TakePlayerProperties(Peer& peer, const Message& m, OpCode op, bool& ok);
    void EnterRoom(Peer& peer, Room& room, std::int64_t now);
    void LeaveRoom(Peer& peer);
    void LeaveLobby(Peer& peer);
    void RemovePeer(PeerId id);
    void Kick(Peer& peer, const std::string& reason);
    void MarkDirty(const Room& room);
    void FlushLobbies();
    void SendRoomList(const std::vector<PeerId>& to, Value::Array entries);

    // Rejoining (RelayRejoin.cpp). A member whose connection goes without a goodbye is
    // parked: its place waits `rejoinWindowMs` for a connection that brings its ticket.
    void SendRejoinTicket(Peer& peer, const Room& room);
    // The key of a room in `rooms_`: the application version and the room's name.
    static std::string RoomKey(const std::string& version, const std::string& name);
    // Tells `to` it is in `room` as `actor`: the room's state, its members (away ones marked) and
    // the master.
    void SendRoomJoined(PeerId to, const Room& room, int actor, std::int64_t now);
    // `scratch_` := the peers of `room` a message from `sender` to `group` goes to.
    void SelectReceivers(const Room& room, PeerId sender, ReceiverGroup group);
    // True when the peer was in a room and its place is now kept (the peer is out of it).
    bool ParkMember(Peer& peer, std::int64_t now);
    Verdict OnRejoinRoom(Peer& peer, const Message& m);
    void ReturnMember(Peer& peer, Room& room, int actor, Properties properties);
    void ExpireAway(std::int64_t now);
    // Away members appended to a room description's player list, marked as away.
    void AppendAwayPlayers(const Room& room, Value::Array& players) const;
    void DeleteRoom(std::map<std::string, Room>::iterator it);
    Value RoomEntry(const Room& room) const;

    void Send(std::span<const PeerId> to, const Message& m, bool reliable = true);
    void SendTo(PeerId to, const Message& m, bool reliable = true) {
        Send(std::span<const PeerId>(&to, 1), m, reliable);
    }
    void SendError(Peer& peer, OpCode op, ErrorCode code, const std::string& text);
    std::vector<PeerId> RoomPeers(const Room& room, PeerId except = 0) const;
    std::size_t EncodedSize(const Properties& props) const;

    RelayConfig config_;
    RelaySink sink_;
    RelayStats stats_;
    std::mt19937 rng_;
    std::int64_t now_ = 0;
    std::uint64_t roomSeq_ = 0;
    std::unordered_map<PeerId, Peer> peers_;
    std::map<std::string, Room> rooms_;     // key: version + name
    std::map<std::string, Lobby> lobbies_;  // key: version + type + name
    std::vector<PeerId> scratch_;
    std::vector<PeerId> waiting_;  // peers with an outbox to send before the next tick
    bool deferFlush_ = false;
    // Lower bounds of the earliest waiting outbox and the earliest room tick, so that a flush
    // with nothing due returns at once.
    std::int64_t earliestDueMs_ = INT64_MAX;
    std::int64_t earliestTickMs_ = INT64_MAX;
    int sendIntervalMs_ = 100;
    std::size_t awayCount_ = 0;
    RelayHooks* hooks_ = nullptr;

    // A room request waiting for the directory's answer (one per peer).
    struct PendingRoom {
        DirectoryAnswer::Kind kind = DirectoryAnswer::Kind::Claim;
        OpCode op = OpCode::CreateRoom;
        NewRoom wanted;
    };
    bool AwaitingDirectory(PeerId peer) const { return pending_.count(peer) != 0; }
    // Asks the directory for the room name; true when the request now waits for its answer.
    void ClaimFirst(Peer& peer, OpCode op, NewRoom wanted);
    void SendRedirect(Peer& peer, OpCode op, const std::string& name, const std::string& address);
    void PublishRoom(const Room& room);
    // A listed room of another relay for a random join from `lobbyKey` (null: none matches).
    const ListedRoom* PickRemote(const std::string& lobbyKey, std::int32_t expectedMax, const Filter& filter,
                                 MatchmakingMode mode);
    static Value ListedEntry(const ListedRoom& room);
    std::map<std::string, ListedRoom> remoteRooms_;  // key: the room key
    RoomDirectoryLink* directory_ = nullptr;
    std::unordered_map<PeerId, PendingRoom> pending_;
};

}  // namespace kestrel::relay
