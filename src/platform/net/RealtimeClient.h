#pragma once
// The client side of the relay protocol: connection, lobbies, rooms, properties, raised
// events, remote calls on networked views, observed streams, network time and offline
// mode. The protocol core never reads a clock: every call that needs the time takes
// `nowMs`, and all callbacks are delivered from Service(nowMs) on the caller's thread.
// Without a transport nothing is sent. Offline mode is not a second protocol: the client
// talks through a transport to a relay of its own in this process (see SetOfflineRelay).
// While alone in a room it sends no stream updates: nobody would receive them.
//
// Rejoining: with SetAutoRejoin, a connection that goes while the client is in a room (not
// asked to: no Disconnect, no LeaveRoom) is retried, with a growing wait between attempts,
// until the relay's rejoin window has passed; each attempt connects again and brings the
// relay's rejoin ticket, which gives the client back its place (same actor number and
// properties). The room, the views and their owners are kept meanwhile; nothing is sent.
// A message larger than the relay's limit is refused before it is sent (false, with the
// reason in lastSendError()).
#include "platform/net/ClientState.h"
#include "platform/net/EventData.h"
#include "platform/net/Frame.h"
#include "platform/net/IClientTransport.h"
#include "platform/net/IRealtimeListener.h"
#include "platform/net/Message.h"
#include "platform/net/NetEnums.h"
#include "platform/net/NetworkStream.h"
#include "platform/net/RaiseEventOptions.h"
#include "platform/net/Room.h"
#include "platform/net/RoomInfo.h"
#include "platform/net/RoomOptions.h"
#include "platform/net/RpcRegistry.h"
#include "platform/net/TypeRegistry.h"
#include "platform/net/TypedLobby.h"
#include "platform/net/ValueConvert.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class RealtimeClient {
public:
    static constexpr int kViewIdsPerActor = 1000;
    static constexpr std::int64_t kPingIntervalMs = 1000;
    static constexpr std::size_t kDefaultMaxMessageBytes = 16 * 1024;  // until the relay says
    // Waits between reconnect attempts: the first at once, then from 500 ms doubling to 8 s;
    // an attempt not back in the room within 5 s is given up.
    static constexpr std::int64_t kRejoinFirstWaitMs = 500;
    static constexpr std::int64_t kRejoinMaxWaitMs = 8000;
    static constexpr std::int64_t kRejoinAttemptMs = 5000;
    // The relay answers every ping: this long without a word from it, the connection counts
    // as lost (the transport may not have noticed: a connection kept alive by the relay's end
    // after it let the peer go, or a process that was suspended).
    static constexpr std::int64_t kRelaySilenceMs = 12000;

    using StreamWriter = std::function<void(NetworkStream&)>;
    using StreamReader = std::function<void(NetworkStream&)>;

    explicit RealtimeClient(std::unique_ptr<IClientTransport> transport = nullptr);
    ~RealtimeClient();
    RealtimeClient(const RealtimeClient&) = delete;
    RealtimeClient& operator=(const RealtimeClient&) = delete;

    // --- settings and callbacks
    void SetAppVersion(std::string version) { appVersion_ = std::move(version); }
    const std::string& appVersion() const { return appVersion_; }
    void AddListener(IRealtimeListener* listener);
    void RemoveListener(IRealtimeListener* listener);
    TypeRegistry& types() { return types_; }
    template <NetCustomType T>
    bool RegisterType() {
        return types_.Register<T>();
    }
    RpcRegistry& rpcs() { return rpcs_; }
    int sendRate() const { return sendRate_; }
    void SetSendRate(int perSecond) { sendRate_ = perSecond > 0 ? perSecond : 1; }
    // The backend's join ticket, shown to the relay with every create or join (empty: none).
    void SetJoinTicket(std::string ticket) { joinTicket_ = std::move(ticket); }
    const std::string& joinTicket() const { return joinTicket_; }

    // --- connection
    bool Connect(const std::string& host, std::uint16_t port, std::int64_t nowMs);
    void Disconnect();
    // Makes the transport offline mode talks through: a relay in this process that serves
    // this client alone, told the send rate to announce.
    using OfflineRelay = std::function<std::unique_ptr<IClientTransport>(int sendRate)>;
    void SetOfflineRelay(OfflineRelay make) { offlineRelay_ = std::move(make); }
    bool hasOfflineRelay() const { return static_cast<bool>(offlineRelay_); }
    // Offline: only while disconnected, and only with an offline relay. The client then
    // connects to that relay, where every room it makes or joins has it as the only member
    // and master; leaving offline mode gives the client its own transport back.
    bool SetOfflineMode(bool offline);
    bool offlineMode() const { return offline_; }
    void Service(std::int64_t nowMs);
    ClientState state() const { return state_; }
    // The relay endpoint this client is (or was last) connected to: the one it was given, or
    // the one the relay sent it to.
    const std::string& relayHost() const { return host_; }
    std::uint16_t relayPort() const { return port_; }
    bool IsConnected() const {
        return state_ != ClientState::Disconnected && state_ != ClientState::Connecting &&
               state_ != ClientState::Reconnecting;
    }
    bool InLobby() const { return inLobby_; }
    bool InRoom() const { return state_ == ClientState::Joined; }
    const std::string& disconnectReason() const { return disconnectReason_; }

    // --- rejoining after a lost connection (see the top)
    void SetAutoRejoin(bool on) { autoRejoin_ = on; }
    bool autoRejoin() const { return autoRejoin_; }
    bool IsReconnecting() const { return state_ == ClientState::Reconnecting; }
    // Reconnect attempts made since the client was last in a room.
    int rejoinAttempts() const { return rejoinAttempts_; }
    // How many times this client got back into its room.
    int rejoins() const { return rejoins_; }
    // The rejoin window the relay keeps a lost member's place (0: no ticket).
    int rejoinWindowMs() const { return ticket_ ? ticket_->windowMs : 0; }
    // Game milliseconds per real millisecond of the clock given to Service (1 for a game at
    // real time). The relay's silence limit, the rejoin window and the rejoin waits are real
    // durations: a client run faster than real time measures them scaled by this rate.
    void SetClockRate(double gameMsPerRealMs) { clockRate_ = gameMsPerRealMs > 1 ? gameMsPerRealMs : 1.0; }

    // The largest message the relay accepts (told at the welcome).
    std::size_t maxMessageBytes() const { return maxMessageBytes_; }
    // Why the last send was refused here (empty when it was not).
    const std::string& lastSendError() const { return lastSendError_; }

    // --- lobbies and rooms (false: not possible in this state, nothing sent)
    bool JoinLobby(const TypedLobby& lobby = {});
    bool LeaveLobby();
    const std::map<std::string, RoomInfo>& roomList() const { return roomList_; }
    bool CreateRoom(const std::string& name, const RoomOptions& options, const TypedLobby* lobby = nullptr);
    bool JoinRoom(const std::string& name);
    bool JoinRandomRoom(const std::string& sqlFilter = {}, int expectedMaxPlayers = 0,
                        MatchmakingMode mode = MatchmakingMode::FillRoom, const TypedLobby* lobby = nullptr);
    bool LeaveRoom();
    const Room* currentRoom() const { return room_ ? &*room_ : nullptr; }
    int localActorNumber() const { return room_ ? localActor_ : 0; }
    // Never while reconnecting: a member that lost its connection decides nothing for the room.
    bool isMasterClient() const {
        return room_ && state_ != ClientState::Reconnecting && room_->masterClientId == localActor_;
    }
    const Player* masterClient() const { return room_ ? room_->GetPlayer(room_->masterClientId) : nullptr; }

    // --- properties
    // Before joining: stored and carried into the next room. In a room: sent to everyone.
    void SetLocalPlayerProperties(const Properties& changes);
    const Properties& localPlayerProperties() const { return localProperties_; }
    bool SetRoomProperties(const Properties& changes);
    bool SetRoomOpen(bool open);
    bool SetRoomVisible(bool visible);

    // --- events (never cached: who joins later never sees them)
    bool RaiseEvent(std::uint8_t code, const Value& content, const RaiseEventOptions& options = {},
                    const SendOptions& send = {});

    // --- networked views
    // A fresh view id in an actor's range, actor * 1000 + n (n from 1 to 999); the local
    // actor when `actorNumber` is 0. The master also allocates for other members and bots.
    // 0 when the range is used up or this client is in no room.
    int AllocateViewId(int actorNumber = 0);
    // The actor whose range holds the id (who allocated it for whom): view id / 1000.
    static int OwnerOf(int viewId) { return viewId / kViewIdsPerActor; }
    // The actor that owns the view now: the range's actor unless the view was handed to
    // another one in this room (SetViewOwner). Every authority check reads this one.
    int OwnerOfView(int viewId) const;
    // Hands a view to another actor on this client (every member applies the same hand-over;
    // nothing is sent). Forgotten when the client leaves the room.
    void SetViewOwner(int viewId, int actorNumber);
    bool IsMine(int viewId) const { return room_ && OwnerOfView(viewId) == localActor_; }
    void AddRpcTarget(int viewId, const RpcTarget& target);
    template <class C>
    void AddRpcTarget(int viewId, C* object) {
        AddRpcTarget(viewId, RpcTarget::Of(object));
    }
    // The owner's writer runs at the send rate; others' readers get each update.
    void SetObserved(int viewId, StreamWriter writer, StreamReader reader);
    void RemoveView(int viewId);
    bool HasView(int viewId) const { return views_.count(viewId) != 0; }

    // Others or MasterClient (All also runs it here, through the same path as received calls).
    template <class... A>
    bool Rpc(int viewId, const std::string& method, ReceiverGroup target, const A&... args) {
        return RpcValues(viewId, method, target, Value::Array{ToValue(args)...});
    }
    bool RpcValues(int viewId, const std::string& method, ReceiverGroup target, Value::Array args);
    // The actor whose remote call is being invoked right now (0 outside a call).
    int currentRpcSender() const { return rpcSender_; }

    // --- network time: the relay's clock in ms as estimated here
    std::int64_t ServerTimestamp(std::int64_t nowMs) const { return nowMs + clockOffsetMs_; }
    int roundTripMs() const { return rttMs_; }

    // Counters for tests and load tools.
    std::uint64_t messagesSent() const { return messagesSent_; }
    std::uint64_t messagesReceived() const { return messagesReceived_; }
    // When Service next runs the stream writers (on the Service clock); a caller that waits
    // on many clients services this one by then.
    std::int64_t nextStreamMs() const { return nextStreamMs_; }

private:
    struct View {
        std::vector<RpcTarget> targets;
        StreamWriter writer;
        StreamReader reader;
    };

    // Queues the message in this Service's outgoing frame (sent at the end of it, or at the
    // start of the next when queued between Services).
    bool SendMessage(const Message& m, bool reliable = true);
    // The frame a record of `recordBytes` goes into (a full one is sent first).
    FrameWriter& Out(bool reliable, std::size_t recordBytes);
    void SendFrame(FrameWriter& frame, bool reliable);
    // Hands the queued frames to the transport, reliable first.
    void FlushOut();
    void ReceiveFrame(std::span<const std::uint8_t> bytes, std::int64_t now);
    // When this client's next stream updates should leave to reach the relay just before its
    // room's send tick.
    std::int64_t NextStreamTime(std::int64_t now) const;
    void WithTicket(Message& m) const;
    bool SetRoomFlag(ParamKey key, bool value);
    void Deliver(const Message& m, std::int64_t now);
    void OnTransport(TransportEvent ev, std::span<const std::uint8_t> bytes, std::int64_t now);
    void HandleError(const Message& m);
    void HandleRoomJoined(const Message& m);
    void HandleRpc(const Message& m);
    void HandleStream(const Message& m);
    void Lost(const std::string& reason);
    // The connection went unasked in a room: keep the room and try to rejoin it.
    bool BeginRejoin(const std::string& reason, std::int64_t now);
    void ServiceRejoin(std::int64_t now);
    void HandleRejoined(Room room, int actor);
    void HandleTicket(const Message& m);
    void ParsePlayers(const Value::Array& players, int localActor, Room& into) const;
    void SendStreams(std::int64_t now);
    // Following a relay's answer that another relay process serves the room joined by name
    // (RealtimeRedirect.cpp): the client leaves this relay, connects to that one and joins
    // there; host and port then name that relay (a rejoin goes to it).
    bool BeginRedirect(const Message& error);
    // The relay answered the Connect with another endpoint of its own that has more room: the
    // connection (or the rejoin's next attempt) goes there.
    bool BeginMove(const Message& error);
    // Called at the transport's Disconnected: true when it was part of a redirect.
    bool RedirectDisconnected(std::int64_t now);
    // Called at Welcome: true when the welcome was the redirect's, the join then sent.
    bool RedirectWelcomed();
    void ServiceRedirect(std::int64_t now);
    struct Redirect {
        std::string host;
        std::uint16_t port = 0;
        std::string room;
        bool leaving = true;      // waiting for the old connection to close
        bool connectNow = false;  // closed: connect after this round of the transport
    };
    std::optional<Redirect> redirect_;
    std::string lastJoinRoom_;       // the room of the last join by name
    bool redirectedRandom_ = false;  // the join under way was a random join's: it fails as one
    int redirects_ = 0;              // since the last room joined: a chain of them stops at kMaxRedirects
    static constexpr int kMaxRedirects = 3;
    template <class F>
    void Notify(F&& f);

    std::unique_ptr<IClientTransport> transport_;
    std::unique_ptr<IClientTransport> onlineTransport_;  // put aside while offline
    OfflineRelay offlineRelay_;
    std::vector<IRealtimeListener*> listeners_;
    TypeRegistry types_;
    RpcRegistry rpcs_;
    std::string appVersion_ = "1.0";
    ClientState state_ = ClientState::Disconnected;
    bool offline_ = false;
    bool inLobby_ = false;
    std::optional<TypedLobby> lobby_;  // the lobby joined last (rejoined after a room)
    bool creating_ = false;
    bool disconnecting_ = false;  // asked to disconnect, transport not closed yet
    bool kicked_ = false;         // the relay said it closes this connection
    std::string disconnectReason_;
    std::map<std::string, RoomInfo> roomList_;
    std::optional<Room> room_;
    int localActor_ = 0;
    std::map<int, int> nextViewId_;  // per actor
    std::map<int, int> viewOwners_;  // view id -> actor, for views handed over from their range's actor
    Properties localProperties_;
    std::string joinTicket_;
    std::map<int, View> views_;
    int rpcSender_ = 0;
    int sendRate_ = 10;
    int relaySendRate_ = 0;   // told at the welcome
    int sendPhaseMs_ = -1;    // the room's send tick on the relay clock (-1: not told)
    int sendLatenessMs_ = 0;  // how late after its time this client ran its writers, lately
    FrameWriter outReliable_, outUnreliable_;
    std::int64_t nextStreamMs_ = 0;
    std::int64_t nextPingMs_ = 0;
    std::int64_t clockOffsetMs_ = 0;
    int rttMs_ = 0;
    int bestRttMs_ = -1;
    std::uint64_t messagesSent_ = 0;
    std::uint64_t messagesReceived_ = 0;

    struct Ticket {
        std::string room;
        int actor = 0;
        Value::ByteArray token;
        int windowMs = 0;
    };
    std::string host_;
    std::uint16_t port_ = 0;
    bool autoRejoin_ = false;
    std::optional<Ticket> ticket_;
    std::int64_t rejoinDeadlineMs_ = 0;
    std::int64_t nextAttemptMs_ = 0;
    std::int64_t attemptStartMs_ = -1;  // -1: no attempt under way
    std::int64_t rejoinWaitMs_ = 0;
    int rejoinAttempts_ = 0;
    int rejoins_ = 0;
    std::string interruption_;       // why the connection went
    std::int64_t lastHeardMs_ = -1;  // when the relay last said something (-1: not yet)
    double clockRate_ = 1.0;         // game ms per real ms of the Service clock
    // A real duration on the Service clock.
    std::int64_t Scaled(std::int64_t realMs) const { return static_cast<std::int64_t>(realMs * clockRate_); }
    std::size_t maxMessageBytes_ = kDefaultMaxMessageBytes;
    std::string lastSendError_;
};

}  // namespace kestrel
