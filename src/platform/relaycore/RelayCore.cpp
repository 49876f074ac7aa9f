/*
 * Serves game clients as a relay: it takes their frames, keeps peers, lobbies and rooms, and
 * passes messages, events and stream updates on to the members of a room. OnReceive splits a frame
 * into records, and each handler returns a Verdict: Ok, also where an Error was the answer, or
 * Malformed or Unknown, which cost the peer its connection. Output gathers in each peer's Outbox
 * and leaves through Emit, either when its wait is over (FlushWaiting) or at the room's send tick
 * (Flush). Entry points set now_ first, because queuing and sending read the time from it.
 * RemovePeer destroys the Peer, so code that may have dropped one goes on with its id.
 */
#include "platform/relaycore/RelayCore.h"

#include "platform/base/Log.h"
#include "platform/net/ValueCodec.h"

#include <algorithm>
#include <optional>

namespace kestrel::relay {

namespace {

// In bytes, for application versions, lobby names and room names alike.
constexpr std::size_t kMaxNameLength = 128;
constexpr std::size_t kMaxMethodLength = 128;
// Joins the parts of lobby and room keys. FlushLobbies cuts a lobby key at the first one to get
// the application version back.
constexpr char kSep = '\x1f';

// The type is part of the key, so a Default and an SqlLobby lobby of the same name are two
// lobbies, and so are lobbies of the same name under two application versions.
std::string LobbyKey(const std::string& version, LobbyType type, const std::string& name) {
    return version + kSep + static_cast<char>('0' + static_cast<int>(type)) + kSep + name;
}

// Absent is fine; present with the wrong type is not.
template <class T>
bool Opt(const Message& m, ParamKey key, T& out) {
    // When the key is absent, `out` is left alone, so the value the caller gave it beforehand is
    // the default.
    const Value* v = m.Find(key);
    return !v || FromValue(*v, out);
}

}  // namespace

// Brings the settings into the range the rest of the code counts on. Actor numbers travel as one
// byte, hence at most 255 members.
RelayCore::RelayCore(RelayConfig config, RelaySink sink, std::uint32_t seed)
    : config_(std::move(config)), sink_(std::move(sink)), rng_(seed) {
    config_.maxActorsPerRoom = std::clamp(config_.maxActorsPerRoom, 1, 255);
    // Stays at 1 or more, since it is used as a divisor for send phases and ticks. A rate of 10
    // gives 100 ms, a rate of 0 counts as 1 and gives 1000 ms, and a rate of 3000 would divide to
    // 0 and is raised to 1 ms.
    sendIntervalMs_ = std::max(1, 1000 / std::max(1, config_.sendRate));
}

// Starts the peer from a blank record, not yet greeted, so nothing kept under the same id carries
// over. The silence timeout runs from here, before the peer has sent anything.
void RelayCore::OnConnected(PeerId id, std::int64_t now) {
    now_ = now;
    Peer& p = peers_[id];
    p = Peer{};
    p.id = id;
    p.lastSeenMs = now;
    stats_.peers = peers_.size();
}

// Parking has to come before RemovePeer, which clears the room key and the rejoin token and then
// erases the peer. After a goodbye the peer leaves outright and no place is kept.
void RelayCore::OnDisconnected(PeerId id, std::int64_t now, bool goodbye) {
    now_ = now;
    auto it = peers_.find(id);
    if (it == peers_.end()) return;  // already dropped by us
    // Lost without leaving its room: its place waits for it.
    if (!goodbye) ParkMember(it->second, now);
    RemovePeer(id);
    Finish();
}

// Drops peers that went silent, then ends the stay of away members whose time is up. It does not
// run the rooms' send ticks; that is the work of Flush.
void RelayCore::Tick(std::int64_t now) {
    now_ = now;
    // Ids are gathered first because RemovePeer erases from peers_, which must not happen while
    // the loop walks it. With a timeout of 10000 ms, a silence of exactly 10000 still passes and
    // 10001 does not.
    std::vector<PeerId> silent;
    for (const auto& [id, p] : peers_) {
        if (now - p.lastSeenMs > config_.peerTimeoutMs) silent.push_back(id);
    }
    for (PeerId id : silent) {
        ++stats_.timeouts;
        ParkMember(peers_.at(id), now);
        RemovePeer(id);
        if (sink_.disconnect) sink_.disconnect(id);
    }
    // Taken after the silent peers were parked, so a difference below can only come from
    // ExpireAway. Lobby lists are flushed only if one of the two steps changed something.
    const std::size_t awayBefore = awayCount_;
    if (awayCount_ > 0) ExpireAway(now);
    if (!silent.empty() || awayCount_ != awayBefore) FlushLobbies();
    if (!deferFlush_) FlushWaiting();
}

// For a message known only by its size: the bytes are not here, so it counts as oversized but not
// as a frame received, and it does not renew lastSeenMs. The peer is dropped as in OnReceive.
void RelayCore::OnOversized(PeerId id, std::size_t bytes, std::int64_t now) {
    now_ = now;
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    ++stats_.oversized;
    Kick(it->second,
         fmt::format("message of {0} bytes exceeds the limit of {1}", bytes, config_.maxMessageBytes));
    Finish();
}

// Handles one incoming frame, record by record, until the frame ends, a record is refused or the
// peer is gone. Whichever way it ends for a known peer, Finish runs last, so that answers and
// lobby changes go out.
void RelayCore::OnReceive(PeerId id, std::span<const std::uint8_t> bytes, std::int64_t now) {
    now_ = now;
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Peer& peer = it->second;
    // Set before the contents are looked at: any frame shows that the peer is alive.
    peer.lastSeenMs = now;
    ++stats_.framesIn;
    stats_.bytesIn += bytes.size();
    if (bytes.size() > config_.maxMessageBytes) {
        ++stats_.oversized;
        Kick(peer, fmt::format("message of {0} bytes exceeds the limit of {1}", bytes.size(),
                               config_.maxMessageBytes));
        Finish();
        return;
    }
    FrameReader reader(bytes);
    // A frame without the expected version may be a bare message from a client of an older
    // protocol, which gets a refusal it can read.
    if (!reader.versionOk()) {
        RefuseUnframed(peer, bytes);
        Finish();
        return;
    }
    Verdict v = Verdict::Ok;
    OpCode op{};
    bool decoded = false;  // the failing record was a message that decoded
    FrameReader::Record record;
    while (v == Verdict::Ok && reader.Next(record)) {
        ++stats_.messagesIn;
        decoded = false;
        v = HandleRecord(peer, record, now, op);
        // HandleRecord resets op for each record and sets it once a message has decoded, so a
        // value other than the blank one means the name can go into the reason for the kick.
        decoded = op != OpCode{};
        // A handler may have kicked or moved the peer, which destroys what `peer` refers to. From
        // here on the id has to be looked up before `peer` is used again.
        if (!peers_.count(id)) break;  // refused and dropped on the way
    }
    // The reader also stops at a broken record. That counts as malformed only if no handler has
    // already given a verdict of its own.
    if (v == Verdict::Ok && reader.failed()) v = Verdict::Malformed;
    if (peers_.count(id)) {
        if (v == Verdict::Malformed) {
            ++stats_.malformed;
            Kick(peer, decoded ? fmt::format("malformed {0} message", ToString(op))
                               : std::string("malformed message"));
        } else if (v == Verdict::Unknown) {
            ++stats_.unknown;
            Kick(peer, "unexpected message");
        }
    }
    Finish();
}

// Sends a record to its handler. `op` is blank unless a message was decoded, and it is set before
// the handler runs so that OnReceive can name the message even if its contents are refused.
RelayCore::Verdict RelayCore::HandleRecord(Peer& peer, const FrameReader::Record& record, std::int64_t now,
                                           OpCode& op) {
    op = OpCode{};
    // Update and event records carry no Connect, so before the greeting only a message record can
    // be of use.
    if (!peer.greeted && record.kind != FrameRecord::Message) return Verdict::Unknown;
    switch (record.kind) {
        case FrameRecord::Message: {
            auto m = Message::Decode(record.message);
            if (!m) return Verdict::Malformed;
            op = m->op();
            return Handle(peer, *m, now);
        }
        case FrameRecord::Update:
            return OnUpdate(peer, record.update);
        case FrameRecord::Event:
            return OnEvent(peer, record.event);
        default:
            return Verdict::Unknown;  // the relay's own records
    }
}

// Answers a frame that is not in the current format. Only a bare Connect gets the version refusal;
// anything else is kicked as malformed. In both cases the peer is gone on return.
void RelayCore::RefuseUnframed(Peer& peer, std::span<const std::uint8_t> bytes) {
    auto m = Message::Decode(bytes);
    if (!m || m->op() != OpCode::Connect) {
        ++stats_.malformed;
        Kick(peer, "malformed message");
        return;
    }
    // Stays 0 in the text if the message does not carry a protocol version.
    std::uint8_t protocol = 0;
    m->Get(ParamKey::ProtocolVersion, protocol);
    const std::string refusal =
        fmt::format("relay protocol {0} is not supported; this relay speaks {1}", protocol, kProtocolVersion);
    ++stats_.errorsSent;
    Message e(OpCode::Error);
    e.Set(ParamKey::RequestOp, static_cast<std::uint8_t>(OpCode::Connect))
        .Set(ParamKey::ErrorCode, static_cast<std::int32_t>(ErrorCode::VersionMismatch))
        .Set(ParamKey::ErrorMessage, refusal);
    Message bye(OpCode::Disconnecting);
    bye.Set(ParamKey::Reason, refusal);
    const PeerId id = peer.id;
    Log::Info("relay: disconnecting peer {0}: {1}", id, refusal);
    // In the old format, unframed, so that client can read why.
    for (const Message* msg : {&e, &bye}) {
        // Goes straight to Emit, because the outbox would wrap the message in a frame. For the
        // same reason FlushPeer is not needed before the peer is removed.
        auto raw = msg->Encode();
        Emit(id, raw, true);
    }
    RemovePeer(id);
    if (sink_.disconnect) sink_.disconnect(id);
}

// Checks that the message fits the peer's state and calls the handler. Until the peer is greeted
// only Connect is taken, and once it is greeted a second Connect is refused, which costs the
// connection.
RelayCore::Verdict RelayCore::Handle(Peer& peer, const Message& m, std::int64_t now) {
    if (!IsClientOp(m.op())) return Verdict::Unknown;
    if (!peer.greeted) return m.op() == OpCode::Connect ? OnConnect(peer, m, now) : Verdict::Unknown;
    switch (m.op()) {
        case OpCode::Connect:
            return Verdict::Unknown;
        case OpCode::JoinLobby:
            return OnJoinLobby(peer, m);
        case OpCode::LeaveLobby:
            // Leaving while in no lobby is no error and gets no reply. LeaveRoom below is treated
            // the same way.
            if (!peer.lobbyKey.empty()) {
                LeaveLobby(peer);
                SendTo(peer.id, Message(OpCode::LobbyLeft));
            }
            return Verdict::Ok;
        case OpCode::CreateRoom:
        case OpCode::JoinRoom:
        case OpCode::JoinRandomRoom:
            // The directory answers later, and pending_ holds one request per peer. A second room
            // request before that answer would overwrite the first, so it is refused with an Error
            // while the peer stays connected.
            if (AwaitingDirectory(peer.id)) {
                SendError(peer, m.op(), ErrorCode::InvalidOperation, "a room request is under way");
                return Verdict::Ok;
            }
            if (m.op() == OpCode::CreateRoom) return OnCreateRoom(peer, m);
            return m.op() == OpCode::JoinRoom ? OnJoinRoom(peer, m) : OnJoinRandomRoom(peer, m);
        case OpCode::LeaveRoom:
            if (!peer.roomKey.empty()) {
                LeaveRoom(peer);
                SendTo(peer.id, Message(OpCode::RoomLeft));
            }
            return Verdict::Ok;
        case OpCode::SetPlayerProperties:
            return OnSetPlayerProperties(peer, m);
        case OpCode::SetRoomProperties:
            return OnSetRoomProperties(peer, m);
        case OpCode::RaiseEvent:
            return OnRaiseEvent(peer, m);
        case OpCode::Rpc:
            return OnRpc(peer, m);
        case OpCode::StreamUpdate:
            return OnStreamUpdate(peer, m);
        case OpCode::RejoinRoom:
            return OnRejoinRoom(peer, m);
        case OpCode::Ping: {
            std::int64_t clientTime;
            // The client's time goes back unchanged beside the server's, so the client can work
            // out both the round trip and the offset between the clocks.
            if (!m.Get(ParamKey::ClientTime, clientTime)) return Verdict::Malformed;
            Message pong(OpCode::Pong);
            pong.Set(ParamKey::ClientTime, clientTime).Set(ParamKey::ServerTime, now);
            SendTo(peer.id, pong, false);
            return Verdict::Ok;
        }
        default:
            return Verdict::Unknown;
    }
}

// Accepts the peer or ends its connection. The checks run in this order: fields, properties,
// protocol, application version, and last whether another relay should take the peer. `greeted` is
// set after all of them, so a refused peer never reaches the other handlers.
RelayCore::Verdict RelayCore::OnConnect(Peer& peer, const Message& m, std::int64_t now) {
    std::uint8_t protocol;
    std::string version;
    if (!m.Get(ParamKey::ProtocolVersion, protocol) || !m.Get(ParamKey::AppVersion, version) ||
        version.size() > kMaxNameLength)
        return Verdict::Malformed;
    bool ok = true;
    // `ok` is not looked at afterwards: properties over the limit bring an Error, but the connect
    // goes on and the peer starts without them.
    if (!TakePlayerProperties(peer, m, OpCode::Connect, ok)) return Verdict::Malformed;
    std::string refusal;
    if (protocol != kProtocolVersion) {
        refusal = fmt::format("relay protocol {0} is not supported; this relay speaks {1}", protocol,
                              kProtocolVersion);
    } else if (!config_.requiredAppVersion.empty() && version != config_.requiredAppVersion) {
        refusal = fmt::format("application version '{0}' is not served here; this relay serves '{1}'",
                              version, config_.requiredAppVersion);
    }
    if (!refusal.empty()) {
        // The Error answers the request with a code the client can test, and the kick then sends
        // the same text as the reason for closing.
        SendError(peer, OpCode::Connect, ErrorCode::VersionMismatch, refusal);
        Kick(peer, refusal);
        return Verdict::Ok;
    }
    if (sink_.elsewhere) {
        // An empty answer means the peer stays here. Otherwise it is told the other address and
        // removed, without having been greeted.
        if (std::string there = sink_.elsewhere(peer.id); !there.empty()) {
            ++stats_.peersMoved;
            Message e(OpCode::Error);
            e.Set(ParamKey::RequestOp, static_cast<std::uint8_t>(OpCode::Connect))
                .Set(ParamKey::ErrorCode, static_cast<std::int32_t>(ErrorCode::RoomElsewhere))
                .Set(ParamKey::ErrorMessage, fmt::format("this relay has more room at {0}", there))
                .Set(ParamKey::RelayAddress, there);
            const PeerId id = peer.id;  // removing the peer deletes it
            SendTo(id, e);
            // RemovePeer throws the outbox away, so the Error has to be sent before it.
            FlushPeer(peer);
            RemovePeer(id);
            if (sink_.disconnect) sink_.disconnect(id);
            return Verdict::Ok;
        }
    }
    peer.greeted = true;
    peer.appVersion = version;
    Message w(OpCode::Welcome);
    w.Set(ParamKey::ServerTime, now)
        .Set(ParamKey::SendRate, static_cast<std::int32_t>(config_.sendRate))
        .Set(ParamKey::ProtocolVersion, kProtocolVersion)
        .Set(ParamKey::MaxMessageBytes, static_cast<std::int32_t>(config_.maxMessageBytes));
    SendTo(peer.id, w);
    return Verdict::Ok;
}

// Works out which lobby a request means and builds its key. False means the message is malformed.
// The lobby need not exist yet, as nothing is created here.
bool RelayCore::RequestedLobby(const Peer& peer, const Message& m, std::string& key, std::string& name,
                               LobbyType& type) const {
    std::uint8_t rawType = 0;
    bool named = m.Has(ParamKey::LobbyName);
    if (!Opt(m, ParamKey::LobbyName, name) || !Opt(m, ParamKey::LobbyType, rawType)) return false;
    if (rawType != static_cast<std::uint8_t>(LobbyType::Default) &&
        rawType != static_cast<std::uint8_t>(LobbyType::SqlLobby))
        return false;
    if (name.size() > kMaxNameLength) return false;
    type = static_cast<LobbyType>(rawType);
    // The peer's current lobby is the default only if the message gives neither name nor type.
    // With a type alone, the name stays empty and the current lobby plays no part.
    if (!named && !m.Has(ParamKey::LobbyType) && !peer.lobbyKey.empty()) {
        // The lookup cannot miss: a lobby is kept as long as it has members, and LeaveLobby clears
        // the peer's key when it takes the peer out.
        const Lobby& current = lobbies_.at(peer.lobbyKey);
        name = current.name;
        type = current.type;
    }
    key = LobbyKey(peer.appVersion, type, name);
    return true;
}

// Name and type are stored only on creation. They are both part of the key, so a lobby found under
// the key already has the same ones.
Lobby& RelayCore::EnsureLobby(const std::string& key, const std::string& name, LobbyType type) {
    auto [it, created] = lobbies_.try_emplace(key);
    if (created) {
        it->second.name = name;
        it->second.type = type;
    }
    return it->second;
}

// Merges the message's properties into the peer's. There are two kinds of failure: a return of
// false means a malformed message, while `ok` set to false means the size limit was passed and the
// Error is already sent. Callers have to stay silent in the second case, or the client gets two
// answers.
bool RelayCore::TakePlayerProperties(Peer& peer, const Message& m, OpCode op, bool& ok) {
    ok = true;
    const Value* v = m.Find(ParamKey::PlayerProperties);
    if (!v) return true;
    const auto* props = v->Get<Properties>();
    if (!props) return false;
    // Works on a copy, so a refused change leaves the old properties whole. A null value deletes
    // its key: {a:1, b:2} changed by {b:null, c:3} becomes {a:1, c:3}.
    Properties merged = peer.properties;
    for (const auto& [k, val] : *props) {
        if (val.IsNull())
            merged.erase(k);
        else
            merged[k] = val;
    }
    if (EncodedSize(merged) > config_.maxPropertyBytes) {
        SendError(peer, op, ErrorCode::LimitReached,
                  fmt::format("player properties exceed {0} bytes", config_.maxPropertyBytes));
        ok = false;
        return true;
    }
    peer.properties = std::move(merged);
    return true;
}

// Moves the peer into the lobby and always answers with the full room list, also when it is there
// already. Later changes reach it through FlushLobbies.
RelayCore::Verdict RelayCore::OnJoinLobby(Peer& peer, const Message& m) {
    std::string key, name;
    LobbyType type = LobbyType::Default;
    Message plain(OpCode::JoinLobby);  // no "current lobby" default for an explicit join
    for (const auto& [k, v] : m.params()) plain.Set(k, v);
    // An empty name still counts as given, which is what keeps RequestedLobby from falling back to
    // the current lobby.
    if (!plain.Has(ParamKey::LobbyName)) plain.Set(ParamKey::LobbyName, std::string());
    if (!RequestedLobby(peer, plain, key, name, type)) return Verdict::Malformed;
    if (!peer.roomKey.empty()) {
        SendError(peer, OpCode::JoinLobby, ErrorCode::InvalidOperation,
                  "leave the room before joining a lobby");
        return Verdict::Ok;
    }
    if (peer.lobbyKey != key) {
        auto existing = lobbies_.find(key);
        // Checked before the peer leaves its old lobby, so a refusal keeps it where it was. A
        // lobby that does not exist yet cannot be full.
        if (existing != lobbies_.end() && existing->second.members.size() >= config_.maxLobbyMembers) {
            SendError(peer, OpCode::JoinLobby, ErrorCode::LimitReached, "lobby is full");
            return Verdict::Ok;
        }
        // Leaving comes first because it clears lobbyKey, which is then set to the new lobby.
        LeaveLobby(peer);
        EnsureLobby(key, name, type).members.insert(peer.id);
        peer.lobbyKey = key;
    }
    Message reply(OpCode::LobbyJoined);
    reply.Set(ParamKey::LobbyName, name).Set(ParamKey::LobbyType, static_cast<std::uint8_t>(type));
    SendTo(peer.id, reply);
    Value::Array entries;
    const Lobby& lobby = lobbies_.at(key);
    for (const auto& roomKey : lobby.rooms) {
        const Room& room = rooms_.at(roomKey);
        if (room.isVisible) entries.push_back(RoomEntry(room));
    }
    // Rooms on other relays come from the directory's listing and are matched by lobby key, since
    // a lobby's own `rooms` holds only rooms made here.
    for (const auto& [roomKey, listed] : remoteRooms_)
        if (listed.lobbyKey == key && listed.isVisible) entries.push_back(ListedEntry(listed));
    SendRoomList({peer.id}, std::move(entries));
    return Verdict::Ok;
}

// Only reads and checks the shape of the request. Limits and name clashes are judged by MakeRoom,
// which sends its own errors, so the verdict is Ok even when no room comes of it.
RelayCore::Verdict RelayCore::OnCreateRoom(Peer& peer, const Message& m) {
    NewRoom wanted;
    Value::Array lobbyProps;
    if (!Opt(m, ParamKey::RoomName, wanted.name) || !Opt(m, ParamKey::MaxPlayers, wanted.maxPlayers) ||
        !Opt(m, ParamKey::IsOpen, wanted.isOpen) || !Opt(m, ParamKey::IsVisible, wanted.isVisible) ||
        !Opt(m, ParamKey::CleanupCache, wanted.cleanupCache) ||
        !Opt(m, ParamKey::RoomProperties, wanted.properties) ||
        !Opt(m, ParamKey::LobbyProperties, lobbyProps) ||
        !RequestedLobby(peer, m, wanted.lobbyKey, wanted.lobbyName, wanted.lobbyType))
        return Verdict::Malformed;
    for (const auto& v : lobbyProps) {
        const auto* s = v.Get<std::string>();
        if (!s) return Verdict::Malformed;
        wanted.lobbyProperties.push_back(*s);
    }
    bool ok = true;
    if (!TakePlayerProperties(peer, m, OpCode::CreateRoom, ok)) return Verdict::Malformed;
    if (ok && Admitted(peer, m, OpCode::CreateRoom)) MakeRoom(peer, OpCode::CreateRoom, std::move(wanted));
    return Verdict::Ok;
}

// Makes a room and puts the peer in it, for a create request or for a join that may create. `op`
// is the request that errors are reported against. False means an Error was sent; true means the
// room is made or its name is being claimed at the directory. `claimed` marks a call that already
// holds the name, and such a call passes through all the checks again.
bool RelayCore::MakeRoom(Peer& peer, OpCode op, NewRoom wanted, bool claimed) {
    auto fail = [&](ErrorCode code, const std::string& text) {
        SendError(peer, op, code, text);
        return false;
    };
    std::string& name = wanted.name;
    if (!peer.roomKey.empty()) return fail(ErrorCode::InvalidOperation, "already in a room");
    if (name.size() > kMaxNameLength) return fail(ErrorCode::InvalidArgument, "room name too long");
    // A request of 0, or none, means as many as the relay allows. Negative numbers fall to the
    // check below.
    if (wanted.maxPlayers == 0) wanted.maxPlayers = config_.maxActorsPerRoom;
    if (wanted.maxPlayers < 1 || wanted.maxPlayers > config_.maxActorsPerRoom)
        return fail(ErrorCode::InvalidArgument,
                    fmt::format("maximum players must be 1 to {0}", config_.maxActorsPerRoom));
    if (EncodedSize(wanted.properties) > config_.maxPropertyBytes)
        return fail(ErrorCode::LimitReached,
                    fmt::format("room properties exceed {0} bytes", config_.maxPropertyBytes));
    if (rooms_.size() >= config_.maxRooms)
        return fail(ErrorCode::LimitReached, "the relay has no room for more rooms");
    // The default name is used only while it is free under the peer's application version;
    // otherwise the room gets a numbered name.
    if (name.empty() && !config_.defaultRoomName.empty() &&
        !rooms_.count(RoomKey(peer.appVersion, config_.defaultRoomName)))
        name = config_.defaultRoomName;
    if (name.empty()) {
        wanted.madeUpName = true;
        do {
            // The counter also feeds createdSeq, so the numbers have gaps: on a fresh relay
            // without a directory, two nameless rooms in a row become room-1 and room-3. The loop
            // passes over names that clients have already taken.
            name = fmt::format("room-{0}", ++roomSeq_);
        } while (rooms_.count(RoomKey(peer.appVersion, name)));
    }
    std::string key = RoomKey(peer.appVersion, name);
    if (rooms_.count(key))
        return fail(ErrorCode::GameIdAlreadyExists, fmt::format("room name '{0}' is in use", name));
    // With a directory, a name must be free among all relays and not only here, so the room waits
    // until the claim is answered. `wanted` is moved away here, and `name` with it.
    if (directory_ && !claimed) {
        ClaimFirst(peer, op, std::move(wanted));
        return true;
    }

    Room& room = rooms_[key];
    room.name = name;
    room.appVersion = peer.appVersion;
    room.lobbyKey = wanted.lobbyKey;
    room.maxPlayers = wanted.maxPlayers;
    room.isOpen = wanted.isOpen;
    room.isVisible = wanted.isVisible;
    room.cleanupCache = wanted.cleanupCache;
    room.properties = std::move(wanted.properties);
    room.lobbyProperties = std::move(wanted.lobbyProperties);
    room.createdSeq = ++roomSeq_;
    // Spreads the rooms' ticks over the send interval, so that they do not all send in the same
    // millisecond. With an interval of 100 the phase is 0 to 99, and it depends only on the room's
    // key.
    room.sendPhaseMs =
        static_cast<int>(std::hash<std::string>{}(key) % static_cast<std::size_t>(sendIntervalMs_));
    room.nextSendMs = NextTickAfter(now_, room.sendPhaseMs);
    // Flush looks at the rooms only once this time is reached, so without the update a new room
    // could miss its first tick.
    earliestTickMs_ = std::min(earliestTickMs_, room.nextSendMs);
    // Has to come before EnterRoom. That takes the peer out of its lobby, and a lobby with neither
    // members nor rooms is erased; it also marks the room as changed, which needs the lobby to
    // exist.
    EnsureLobby(wanted.lobbyKey, wanted.lobbyName, wanted.lobbyType).rooms.insert(key);
    stats_.rooms = rooms_.size();
    EnterRoom(peer, room, now_);
    return true;
}

// Joins a room by name. If it is not here, the steps are: the same name under another application
// version, then the directory, then making the room if the settings allow it, and last an Error.
RelayCore::Verdict RelayCore::OnJoinRoom(Peer& peer, const Message& m) {
    std::string name;
    if (!m.Get(ParamKey::RoomName, name)) return Verdict::Malformed;
    bool ok = true;
    if (!TakePlayerProperties(peer, m, OpCode::JoinRoom, ok)) return Verdict::Malformed;
    if (!ok || !Admitted(peer, m, OpCode::JoinRoom)) return Verdict::Ok;
    auto fail = [&](ErrorCode code, const std::string& text) {
        SendError(peer, OpCode::JoinRoom, code, text);
        return Verdict::Ok;
    };
    if (!peer.roomKey.empty()) return fail(ErrorCode::InvalidOperation, "already in a room");
    auto it = rooms_.find(RoomKey(peer.appVersion, name));
    if (it == rooms_.end()) {
        // Room keys include the version, so a room of another version is not found by key. This
        // walk over all rooms happens only after a miss, to tell the client that the version is
        // the trouble and not the name.
        for (const auto& [k, r] : rooms_) {
            if (r.name == name)
                return fail(ErrorCode::VersionMismatch,
                            fmt::format("room '{0}' runs application version '{1}'; yours is '{2}'", name,
                                        r.appVersion, peer.appVersion));
        }
        if (directory_) {
            // Keeps what is needed to carry on when the directory answers. Nothing is sent to the
            // client until then.
            PendingRoom& wait = pending_[peer.id];
            wait.kind = DirectoryAnswer::Kind::Locate;
            wait.op = OpCode::JoinRoom;
            wait.wanted.name = name;
            directory_->Locate(peer.id, peer.appVersion, name);
            return Verdict::Ok;
        }
        if (config_.joinCreatesRoom) {
            NewRoom wanted;
            wanted.name = name;
            if (!RequestedLobby(peer, m, wanted.lobbyKey, wanted.lobbyName, wanted.lobbyType))
                return Verdict::Malformed;
            MakeRoom(peer, OpCode::JoinRoom, std::move(wanted));
            return Verdict::Ok;
        }
        return fail(ErrorCode::GameDoesNotExist, fmt::format("room '{0}' does not exist", name));
    }
    JoinExisting(peer, it->second);
    return Verdict::Ok;
}

// Errors are reported against JoinRoom. Being in a room already is not checked here, so the caller
// has to have ruled it out.
void RelayCore::JoinExisting(Peer& peer, Room& room) {
    if (!room.isOpen)
        SendError(peer, OpCode::JoinRoom, ErrorCode::GameClosed,
                  fmt::format("room '{0}' is closed", room.name));
    else if (room.full())
        SendError(peer, OpCode::JoinRoom, ErrorCode::GameFull, fmt::format("room '{0}' is full", room.name));
    else
        EnterRoom(peer, room, now_);
}

// Picks a room in the requested lobby that is open, visible, not full and matches the filter. If
// none is found here, it makes one where the settings say so, else it sends the client to a
// matching room on another relay, else it reports that nothing matches.
RelayCore::Verdict RelayCore::OnJoinRandomRoom(Peer& peer, const Message& m) {
    std::string filterText, lobbyKey, lobbyName;
    LobbyType lobbyType = LobbyType::Default;
    std::int32_t expectedMax = 0;
    std::uint8_t mode = static_cast<std::uint8_t>(MatchmakingMode::FillRoom);
    if (!Opt(m, ParamKey::Filter, filterText) || !Opt(m, ParamKey::ExpectedMaxPlayers, expectedMax) ||
        !Opt(m, ParamKey::MatchmakingMode, mode) || mode > 2 ||
        !RequestedLobby(peer, m, lobbyKey, lobbyName, lobbyType))
        return Verdict::Malformed;
    bool ok = true;
    if (!TakePlayerProperties(peer, m, OpCode::JoinRandomRoom, ok)) return Verdict::Malformed;
    if (!ok || !Admitted(peer, m, OpCode::JoinRandomRoom)) return Verdict::Ok;
    auto fail = [&](ErrorCode code, const std::string& text) {
        SendError(peer, OpCode::JoinRandomRoom, code, text);
        return Verdict::Ok;
    };
    if (!peer.roomKey.empty()) return fail(ErrorCode::InvalidOperation, "already in a room");
    auto parsed = Filter::Parse(filterText);
    if (!parsed.ok) return fail(ErrorCode::InvalidFilter, parsed.error);

    std::vector<Room*> candidates;
    auto lobby = lobbies_.find(lobbyKey);
    if (lobby != lobbies_.end()) {
        for (const auto& key : lobby->second.rooms) {
            Room& r = rooms_.at(key);
            if (!r.isOpen || !r.isVisible || r.full()) continue;
            // An expected size of 0 or less means any size. Otherwise the room's limit must be
            // exactly that number, not just large enough.
            if (expectedMax > 0 && r.maxPlayers != expectedMax) continue;
            if (!parsed.filter.Matches(r.LobbyView())) continue;
            candidates.push_back(&r);
        }
    }
    if (candidates.empty() && config_.joinCreatesRoom) {
        NewRoom wanted;
        wanted.lobbyKey = lobbyKey;
        wanted.lobbyName = lobbyName;
        wanted.lobbyType = lobbyType;
        // 0 when the client named no size, which MakeRoom turns into the relay's maximum.
        wanted.maxPlayers = expectedMax;
        MakeRoom(peer, OpCode::JoinRandomRoom, std::move(wanted));
        return Verdict::Ok;
    }
    if (candidates.empty() && directory_) {
        if (const ListedRoom* r =
                PickRemote(lobbyKey, expectedMax, parsed.filter, static_cast<MatchmakingMode>(mode))) {
            SendRedirect(peer, OpCode::JoinRandomRoom, r->name, r->address);
            return Verdict::Ok;
        }
    }
    if (candidates.empty()) return fail(ErrorCode::NoRandomMatchFound, "no open room matches");
    Room* chosen = nullptr;
    switch (static_cast<MatchmakingMode>(mode)) {
        case MatchmakingMode::FillRoom:
            // Fullest first; among equals the oldest.
            chosen =
                *std::min_element(candidates.begin(), candidates.end(), [](const Room* a, const Room* b) {
                    // The larger room sorts first, so the "minimum" is the fullest. With 3 members
                    // made as number 5, 3 members made as number 2 and 1 member made as number 1,
                    // the second is chosen.
                    if (a->actors.size() != b->actors.size()) return a->actors.size() > b->actors.size();
                    return a->createdSeq < b->createdSeq;
                });
            break;
        case MatchmakingMode::SerialMatching:
            chosen =
                *std::min_element(candidates.begin(), candidates.end(),
                                  [](const Room* a, const Room* b) { return a->createdSeq < b->createdSeq; });
            break;
        case MatchmakingMode::RandomMatching:
            // Both bounds are included, hence the minus 1. The list cannot be empty here, as that
            // case returned above.
            chosen = candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(rng_)];
            break;
    }
    EnterRoom(peer, *chosen, now_);
    return Verdict::Ok;
}

// Asks the hooks whether the peer may enter a room. An empty text means yes; any other text is
// sent to the client as the reason, so callers just stop when this returns false.
bool RelayCore::Admitted(Peer& peer, const Message& m, OpCode op) {
    if (!hooks_ || !peer.roomKey.empty()) return true;  // "already in a room" is answered as before
    const std::string refusal = hooks_->AdmitToRoom(peer.id, m);
    if (refusal.empty()) return true;
    SendError(peer, op, ErrorCode::NotAuthorized, refusal);
    return false;
}

// Actor numbers that nobody connected holds at the moment, such as those of away members, are
// passed over.
void RelayCore::SendToActors(const Room& room, std::span<const int> actors, const Message& m) {
    std::vector<PeerId> to;
    for (int a : actors)
        if (auto it = room.actors.find(a); it != room.actors.end()) to.push_back(it->second);
    Send(to, m);
}

// Puts the peer in the room without any checks: callers have made sure that the room has a place
// and that the peer is in no other. The peer is entered in `actors` before SendRoomJoined, so the
// player list it receives includes itself.
void RelayCore::EnterRoom(Peer& peer, Room& room, std::int64_t now) {
    LeaveLobby(peer);
    int actor = room.nextActor;
    // New numbers are handed out upwards, so a number is not used again until all 255 have been
    // given. From then on nextActor stays at 256 and this branch is taken for every entry.
    if (actor > 255) {
        // Actor numbers travel as one byte: reuse the lowest free one.
        actor = 1;
        while (room.taken(actor)) ++actor;
    } else {
        ++room.nextActor;
    }
    room.actors[actor] = peer.id;
    // 0 means no master: either the room is new, or only away members were left in it.
    if (room.masterActor == 0) room.masterActor = actor;
    peer.roomKey = RoomKey(room.appVersion, room.name);
    peer.actor = actor;

    SendRoomJoined(peer.id, room, actor, now);
    SendRejoinTicket(peer, room);

    Message entered(OpCode::PlayerJoined);
    entered.Set(ParamKey::ActorNumber, static_cast<std::int32_t>(actor))
        .Set(ParamKey::PlayerProperties, peer.properties);
    auto others = RoomPeers(room, peer.id);
    Send(others, entered);
    MarkDirty(room);
    // Comes last, so that the room is complete when the hooks see it, and what they send to the
    // newcomer is queued behind its RoomJoined.
    if (hooks_) hooks_->OnEntered(room, actor, peer.id, peer.properties);
}

// Takes the peer out of its room, if it has one, and tells those who stay. RemovePeer also calls
// this for peers in no room: their empty key finds nothing, since every room key contains a
// separator.
void RelayCore::LeaveRoom(Peer& peer) {
    auto it = rooms_.find(peer.roomKey);
    peer.roomKey.clear();
    peer.rejoinToken.clear();
    int actor = peer.actor;
    peer.actor = 0;
    if (it == rooms_.end()) return;
    Room& room = it->second;
    room.actors.erase(actor);
    // Updates waiting for it came from this room; its own waiting for others go with it.
    peer.out.streams.clear();
    peer.out.arena.clear();
    // Removed by actor number, which may be given to someone else later; an old update would then
    // seem to come from the new holder.
    for (const auto& [a, pid] : room.actors) {
        auto& streams = peers_.at(pid).out.streams;
        std::erase_if(streams, [&](const Outbox::Stream& s) { return s.sender == actor; });
    }
    // The hooks are told while the room still exists, but after the actor is out of it.
    if (hooks_) hooks_->OnLeft(room, actor);
    if (room.actors.empty()) {
        // Away members keep the room alive. Nobody is connected to be told of the departure, so no
        // PlayerLeft is sent.
        if (room.away.empty()) {
            DeleteRoom(it);
            return;
        }
        // Only away members are left: the first to come back is master.
        room.masterActor = 0;
        MarkDirty(room);
        return;
    }
    auto others = RoomPeers(room);
    Message left(OpCode::PlayerLeft);
    left.Set(ParamKey::ActorNumber, static_cast<std::int32_t>(actor));
    Send(others, left);
    if (room.masterActor == actor) {
        // The first entry of `actors` takes over. PlayerLeft is queued before MasterChanged, so
        // clients learn that the old master is gone before they hear of the new one.
        room.masterActor = room.actors.begin()->first;
        Message switched(OpCode::MasterChanged);
        switched.Set(ParamKey::MasterClient, static_cast<std::int32_t>(room.masterActor));
        Send(others, switched);
    }
    MarkDirty(room);
}

void RelayCore::LeaveLobby(Peer& peer) {
    if (peer.lobbyKey.empty()) return;
    auto it = lobbies_.find(peer.lobbyKey);
    if (it != lobbies_.end()) {
        it->second.members.erase(peer.id);
        // A lobby exists only while it has members or rooms.
        if (it->second.members.empty() && it->second.rooms.empty()) lobbies_.erase(it);
    }
    peer.lobbyKey.clear();
}

// The one place in this code where a peer is destroyed; references to it are dead afterwards. It
// does not send what is waiting and does not close the connection: callers flush before it and
// call sink_.disconnect after it.
void RelayCore::RemovePeer(PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    // Must come before the erase. While the peer's id is still in a room's `actors`, other code
    // looks it up with peers_.at, which throws for an id that is gone.
    LeaveRoom(it->second);
    LeaveLobby(it->second);
    peers_.erase(it);
    pending_.erase(id);  // a claim granted for it is released when the answer comes
    if (hooks_) hooks_->OnPeerGone(id);
    stats_.peers = peers_.size();
}

// Ends a connection with a reason. `peer` is destroyed on return, so a caller may go on only with
// an id it copied before.
void RelayCore::Kick(Peer& peer, const std::string& reason) {
    PeerId id = peer.id;
    Log::Info("relay: disconnecting peer {0}: {1}", id, reason);
    Message bye(OpCode::Disconnecting);
    bye.Set(ParamKey::Reason, reason);
    SendTo(id, bye);
    FlushPeer(peer);  // what it was due, then the reason, before the connection closes
    RemovePeer(id);
    if (sink_.disconnect) sink_.disconnect(id);
}

// A peer outside a room may change its properties too: they are stored and shown to others when it
// enters one.
RelayCore::Verdict RelayCore::OnSetPlayerProperties(Peer& peer, const Message& m) {
    Properties changes;
    if (!m.Get(ParamKey::PlayerProperties, changes)) return Verdict::Malformed;
    bool ok = true;
    if (!TakePlayerProperties(peer, m, OpCode::SetPlayerProperties, ok)) return Verdict::Malformed;
    if (!ok || peer.roomKey.empty()) return Verdict::Ok;
    const Room& room = rooms_.at(peer.roomKey);
    // Members get the changes and not the merged result. Nulls stay in, so that each client can
    // delete the same keys, and the sender is among the receivers.
    Message changed(OpCode::PlayerPropertiesChanged);
    changed.Set(ParamKey::ActorNumber, static_cast<std::int32_t>(peer.actor))
        .Set(ParamKey::PlayerProperties, std::move(changes));
    Send(RoomPeers(room), changed);
    return Verdict::Ok;
}

// Changes properties, the open flag and the visible flag, each of them optional. Everything is
// checked before anything is stored, so a refused request changes nothing.
RelayCore::Verdict RelayCore::OnSetRoomProperties(Peer& peer, const Message& m) {
    Properties changes;
    bool isOpen = false, isVisible = false;
    if (!Opt(m, ParamKey::RoomProperties, changes) || !Opt(m, ParamKey::IsOpen, isOpen) ||
        !Opt(m, ParamKey::IsVisible, isVisible))
        return Verdict::Malformed;
    if (peer.roomKey.empty()) {
        SendError(peer, OpCode::SetRoomProperties, ErrorCode::InvalidOperation, "not in a room");
        return Verdict::Ok;
    }
    Room& room = rooms_.at(peer.roomKey);
    Properties merged = room.properties;
    for (const auto& [k, v] : changes) {
        if (v.IsNull())
            merged.erase(k);
        else
            merged[k] = v;
    }
    if (EncodedSize(merged) > config_.maxPropertyBytes) {
        SendError(peer, OpCode::SetRoomProperties, ErrorCode::LimitReached,
                  fmt::format("room properties exceed {0} bytes", config_.maxPropertyBytes));
        return Verdict::Ok;
    }
    room.properties = std::move(merged);
    // Asks whether the key was present because the local flag starts as false: a message with
    // properties alone would otherwise close and hide the room.
    if (m.Has(ParamKey::IsOpen)) room.isOpen = isOpen;
    if (m.Has(ParamKey::IsVisible)) room.isVisible = isVisible;
    Message changed(OpCode::RoomPropertiesChanged);
    changed.Set(ParamKey::RoomProperties, std::move(changes))
        .Set(ParamKey::IsOpen, room.isOpen)
        .Set(ParamKey::IsVisible, room.isVisible)
        .Set(ParamKey::Sender, static_cast<std::int32_t>(peer.actor));
    Send(RoomPeers(room), changed);
    MarkDirty(room);
    return Verdict::Ok;
}

RelayCore::Verdict RelayCore::OnRaiseEvent(Peer& peer, const Message& m) {
    // The message form of an event record.
    FrameEvent e;
    std::uint8_t receivers = static_cast<std::uint8_t>(ReceiverGroup::Others);
    bool reliable = true;
    Value::Array targets;
    if (!m.Get(ParamKey::EventCode, e.code) || !Opt(m, ParamKey::Receivers, receivers) || receivers > 2 ||
        !Opt(m, ParamKey::Reliable, reliable) || !Opt(m, ParamKey::TargetActors, targets))
        return Verdict::Malformed;
    for (const auto& t : targets) {
        const auto* a = t.Get<std::int32_t>();
        if (!a) return Verdict::Malformed;
        e.targets.push_back(*a);
    }
    // The flag depends on the target list being present, not on its having entries. An empty list
    // therefore reaches nobody, instead of falling back to the receiver group.
    e.flags = receivers | (reliable ? 0 : EventFlags::Unreliable) |
              (m.Has(ParamKey::TargetActors) ? EventFlags::Targeted : 0);
    std::vector<std::uint8_t> data;
    if (const Value* v = m.Find(ParamKey::Data)) data = ValueCodec::Encode(*v);
    e.data = data;
    return OnEvent(peer, e);
}

// Passes an event on to its receivers, for the record form and the message form alike. The payload
// is forwarded as the bytes that came in, without being encoded again. Explicit targets take the
// place of the receiver group and may include the sender.
RelayCore::Verdict RelayCore::OnEvent(Peer& peer, const FrameEvent& e) {
    const std::uint8_t receivers = e.flags & EventFlags::ReceiversMask;
    if (receivers > 2) return Verdict::Malformed;
    const bool reliable = !(e.flags & EventFlags::Unreliable);
    if (peer.roomKey.empty()) {
        SendError(peer, OpCode::RaiseEvent, ErrorCode::InvalidOperation, "not in a room");
        return Verdict::Ok;
    }
    const Room& room = rooms_.at(peer.roomKey);
    scratch_.clear();
    if (e.flags & EventFlags::Targeted) {
        // Sorted so that unique, which removes only neighbours, catches all duplicates: targets 3,
        // 1, 3 become 1, 3, and actor 3 gets the event once.
        std::vector<std::int32_t> actors = e.targets;
        std::sort(actors.begin(), actors.end());
        actors.erase(std::unique(actors.begin(), actors.end()), actors.end());
        for (std::int32_t a : actors) {
            auto it = room.actors.find(a);
            if (it != room.actors.end()) scratch_.push_back(it->second);
        }
    } else {
        SelectReceivers(room, peer.id, static_cast<ReceiverGroup>(receivers));
    }
    // The hooks see it first, so what they send in answer arrives before it. Only they need
    // the payload as a value.
    if (hooks_) {
        std::optional<Value> data;
        if (!e.data.empty()) data = ValueCodec::Decode(e.data);
        std::vector<PeerId> receiversOf = scratch_;  // a hook's answer may select receivers too
        hooks_->OnRoomEvent(room, peer.actor, e.code, data ? &*data : nullptr);
        scratch_ = std::move(receiversOf);
    }
    // An upper bound for the finished record, so that Space can tell before writing whether it
    // still fits the frame.
    const std::size_t recordBytes = e.data.size() + FrameWriter::kMaxRecordOverhead;
    for (PeerId id : scratch_) {
        auto it = peers_.find(id);
        if (it == peers_.end()) continue;
        // The wait is only a latest time: the event leaves earlier if the room's tick comes first
        // or if something more urgent is queued for the same peer.
        Space(it->second, reliable, recordBytes, config_.eventWaitMs).EventData(peer.actor, e.code, e.data);
        ++stats_.messagesOut;
    }
    return Verdict::Ok;
}

// Passes a remote call on to a receiver group. The relay checks the view id, the method's name and
// the shape of the arguments but does not interpret them, and it adds the actor number of the
// sender.
RelayCore::Verdict RelayCore::OnRpc(Peer& peer, const Message& m) {
    std::int32_t viewId;
    std::string method;
    std::uint8_t receivers = static_cast<std::uint8_t>(ReceiverGroup::Others);
    Value::Array args;
    if (!m.Get(ParamKey::ViewId, viewId) || !m.Get(ParamKey::Method, method) || method.empty() ||
        method.size() > kMaxMethodLength || !Opt(m, ParamKey::Arguments, args) ||
        !Opt(m, ParamKey::Receivers, receivers) || receivers > 2)
        return Verdict::Malformed;
    if (peer.roomKey.empty()) {
        SendError(peer, OpCode::Rpc, ErrorCode::InvalidOperation, "not in a room");
        return Verdict::Ok;
    }
    const Room& room = rooms_.at(peer.roomKey);
    SelectReceivers(room, peer.id, static_cast<ReceiverGroup>(receivers));
    Message out(OpCode::RpcData);
    out.Set(ParamKey::Sender, static_cast<std::int32_t>(peer.actor))
        .Set(ParamKey::ViewId, viewId)
        .Set(ParamKey::Method, std::move(method))
        .Set(ParamKey::Arguments, std::move(args));
    if (const Value* t = m.Find(ParamKey::SentTime)) out.Set(ParamKey::SentTime, *t);
    Send(scratch_, out);
    return Verdict::Ok;
}

RelayCore::Verdict RelayCore::OnStreamUpdate(Peer& peer, const Message& m) {
    // The message form of an update record.
    FrameUpdate u;
    // Stands as the sending time if the message brings none, as Opt leaves it alone then.
    u.sent = now_;
    const Value* data = m.Find(ParamKey::Data);
    if (!m.Get(ParamKey::ViewId, u.view) || !data || !Opt(m, ParamKey::SentTime, u.sent))
        return Verdict::Malformed;
    auto bytes = ValueCodec::Encode(*data);
    u.data = bytes;
    return OnUpdate(peer, u);
}

// Queues an update for every other connected member of the room. Nothing is sent here: it waits
// for the room's tick, so that updates of many senders share a frame.
RelayCore::Verdict RelayCore::OnUpdate(Peer& peer, const FrameUpdate& u) {
    if (u.data.empty()) return Verdict::Malformed;
    if (peer.roomKey.empty()) return Verdict::Ok;  // a late update after leaving: nothing to do
    const Room& room = rooms_.at(peer.roomKey);
    for (const auto& [actor, id] : room.actors) {
        if (id == peer.id) continue;
        QueueStream(peers_.at(id), peer.actor, u.view, u.sent, u.data);
    }
    return Verdict::Ok;
}

// Puts an update in the receiver's outbox, either beside or in place of the one waiting for the
// same sender and view. The new bytes are always appended to the arena; those of a replaced update
// stay there unused until FlushPeer clears it. At most two updates per sender and view wait at a
// time.
void RelayCore::QueueStream(Peer& to, std::int32_t sender, std::int32_t view, std::int64_t sent,
                            std::span<const std::uint8_t> data) {
    Outbox& out = to.out;
    ++stats_.messagesOut;
    const auto at = static_cast<std::uint32_t>(out.arena.size());
    out.arena.insert(out.arena.end(), data.begin(), data.end());
    Outbox::Stream* waiting = nullptr;
    // With two waiting, `waiting` ends up at the later one. A third update then replaces that one,
    // however long after it was sent.
    int ofView = 0;
    for (auto& s : out.streams) {
        if (s.sender == sender && s.view == view) {
            waiting = &s;
            ++ofView;
        }
    }
    // An update sent most of a send interval after the one waiting means that one came too late
    // for its tick: both go, in order. Otherwise the sender runs faster than the room's rate and
    // the newest wins (the one it replaces is never sent).
    const bool missedTick = ofView == 1 && sent - waiting->sent >= sendIntervalMs_ * 3 / 4;
    if (waiting && !missedTick) {
        ++stats_.updatesReplaced;
        waiting->sent = sent;
        waiting->at = at;
        waiting->length = static_cast<std::uint32_t>(data.size());
        return;
    }
    // With an interval of 100 ms the border is 75: if the waiting update was sent at 1000, one
    // sent at 1080 is kept beside it, and one sent at 1050 replaces it.
    if (missedTick) ++stats_.updatesLate;
    out.streams.push_back({sender, view, sent, at, static_cast<std::uint32_t>(data.size())});
}

// Returns the writer to put one record in, sending its current frame first if the record might not
// fit. `recordBytes` has to include the overhead. The caller writes at once, since the peer is
// already listed as having something to send.
FrameWriter& RelayCore::Space(Peer& to, bool reliable, std::size_t recordBytes, std::int64_t waitMs) {
    FrameWriter& w = reliable ? to.out.reliable : to.out.unreliable;
    // A record larger than a whole frame is not split: it finds the writer empty, goes in alone,
    // and the next record pushes it out.
    if (!w.empty() && w.size() + recordBytes > kFrameBytes) {
        Emit(to.id, w.bytes(), reliable);
        w.Clear();
    }
    if (!to.out.waiting) {
        to.out.waiting = true;
        to.out.dueMs = now_ + waitMs;
        waiting_.push_back(to.id);
    } else {
        // The most urgent record sets the time for the whole outbox. An event due at 1050 joined
        // at 1010 by a record that may not wait leaves with it at 1010.
        to.out.dueMs = std::min(to.out.dueMs, now_ + waitMs);
    }
    earliestDueMs_ = std::min(earliestDueMs_, to.out.dueMs);
    return w;
}

// Sends all that waits for the peer: reliable records first, then unreliable ones, with the stream
// updates written behind any events already in that frame.
void RelayCore::FlushPeer(Peer& peer) {
    Outbox& out = peer.out;
    // The id may still stand in waiting_. FlushWaiting sees the cleared flag and passes over it.
    out.waiting = false;
    if (!out.reliable.empty()) {
        Emit(peer.id, out.reliable.bytes(), true);
        out.reliable.Clear();
    }
    if (!out.streams.empty()) {
        FrameWriter& w = out.unreliable;
        bool based = false;
        for (const auto& s : out.streams) {
            if (!w.empty() && w.size() + s.length + FrameWriter::kMaxRecordOverhead > kFrameBytes) {
                Emit(peer.id, w.bytes(), false);
                w.Clear();
                based = false;
            }
            // Each frame needs its own time base ahead of its stream records, so the flag is reset
            // whenever a new frame is begun.
            if (!based) {
                w.TimeBase(now_);
                based = true;
            }
            w.StreamData(s.sender, s.view, s.sent,
                         std::span<const std::uint8_t>(out.arena.data() + s.at, s.length));
        }
        // Cleared together, because the entries hold offsets into the arena.
        out.streams.clear();
        out.arena.clear();
    }
    if (!out.unreliable.empty()) {
        Emit(peer.id, out.unreliable.bytes(), false);
        out.unreliable.Clear();
    }
}

// Sends the outboxes whose wait is over. The early return keeps this cheap, as it runs after every
// incoming frame unless flushing is deferred.
void RelayCore::FlushWaiting() {
    if (now_ < earliestDueMs_) return;
    earliestDueMs_ = INT64_MAX;
    std::vector<PeerId> waiting;
    // The list is taken out first, so that peers who may still wait can be put back while the loop
    // runs.
    waiting.swap(waiting_);
    for (PeerId id : waiting) {
        auto it = peers_.find(id);
        if (it == peers_.end() || !it->second.out.waiting) continue;  // gone, or sent at its tick
        if (it->second.out.dueMs <= now_) {
            FlushPeer(it->second);
        } else {
            waiting_.push_back(id);  // an event that may still wait for the tick
            earliestDueMs_ = std::min(earliestDueMs_, it->second.out.dueMs);
        }
    }
}

// Runs the send ticks that are due, then the waits that are over. Time never moves backwards here,
// even if the caller passes an older value.
void RelayCore::Flush(std::int64_t now) {
    now_ = std::max(now_, now);
    if (now_ >= earliestTickMs_) {
        earliestTickMs_ = INT64_MAX;
        for (auto& [key, room] : rooms_) {
            if (room.nextSendMs <= now_) {
                // Counted from now and not from the missed tick, so after a long pause a room
                // sends once instead of catching up tick by tick.
                room.nextSendMs = NextTickAfter(now_, room.sendPhaseMs);
                for (const auto& [actor, id] : room.actors) {
                    Peer& p = peers_.at(id);
                    // Sends events along with the streams even if they could wait longer, which is
                    // how they come to share a frame.
                    if (!p.out.empty()) FlushPeer(p);
                }
            }
            // Taken over all rooms, due or not, because the bound was reset before the loop.
            earliestTickMs_ = std::min(earliestTickMs_, room.nextSendMs);
        }
    }
    FlushWaiting();
}

// When the owner should call Flush next: at the nearest tick or wait, at most one send interval
// ahead, and never in the past.
std::int64_t RelayCore::NextSendMs(std::int64_t now) const {
    // The bounds may lag behind (a tick or a wait already served): then it is due now.
    return std::max(now, std::min({now + sendIntervalMs_, earliestTickMs_, earliestDueMs_}));
}

// The first time strictly after `now` that lies on the room's phase. With interval 100 and phase
// 30, 1250 gives 1330, and 1230, itself a tick, also gives 1330. The second modulo keeps the
// remainder from going negative while `now` is below the phase: 10 gives 30.
std::int64_t RelayCore::NextTickAfter(std::int64_t now, int phase) const {
    const std::int64_t r = ((now - phase) % sendIntervalMs_ + sendIntervalMs_) % sendIntervalMs_;
    return now - r + sendIntervalMs_;
}

void RelayCore::Emit(PeerId to, std::span<const std::uint8_t> frame, bool reliable) {
    ++stats_.framesOut;
    stats_.bytesOut += frame.size();
    // The span points at this call's own parameter, so the list of receivers is valid only until
    // the sink returns.
    if (sink_.send) sink_.send(std::span<const PeerId>(&to, 1), frame, reliable);
}

// Ends the handling of input. Lobby lists are queued first so that they go out in the same flush
// as the direct answers. With deferFlush_ set, everything waits for a call to Flush.
void RelayCore::Finish() {
    FlushLobbies();
    if (!deferFlush_) FlushWaiting();
}

// Notes that the room's lobby entry has to be sent again. The name is stored and not a pointer, so
// that a room deleted before the next FlushLobbies can still be reported as gone.
void RelayCore::MarkDirty(const Room& room) {
    if (directory_) PublishRoom(room);
    auto it = lobbies_.find(room.lobbyKey);
    if (it != lobbies_.end()) it->second.dirtyRooms.insert(room.name);
}

// The fields go by position: name, players, maximum, open, properties shown in the lobby, removed.
// The entry for a vanished room in FlushLobbies has to keep the same order. Away members are not
// in the player count.
Value RelayCore::RoomEntry(const Room& room) const {
    return Value(Value::Array{Value(room.name), Value(static_cast<std::int32_t>(room.actors.size())),
                              Value(static_cast<std::int32_t>(room.maxPlayers)), Value(room.isOpen),
                              Value(room.LobbyView()), Value(false)});
}

// Sends each lobby's members the entries of the rooms that changed since the last time. Several
// changes to one room in between make one entry, with its state as of now.
void RelayCore::FlushLobbies() {
    for (auto& [key, lobby] : lobbies_) {
        if (lobby.dirtyRooms.empty()) continue;
        // Without members the changes are simply forgotten, since whoever joins later gets the
        // full list.
        if (!lobby.members.empty()) {
            const std::string version = key.substr(0, key.find(kSep));
            Value::Array entries;
            for (const auto& name : lobby.dirtyRooms) {
                // A room here takes precedence over a listed one of the same name; the remote list
                // is asked only if there is none here.
                auto it = rooms_.find(RoomKey(version, name));
                auto remote =
                    it == rooms_.end() ? remoteRooms_.find(RoomKey(version, name)) : remoteRooms_.end();
                if (it != rooms_.end() && it->second.isVisible && it->second.lobbyKey == key) {
                    entries.push_back(RoomEntry(it->second));
                } else if (remote != remoteRooms_.end() && remote->second.isVisible &&
                           remote->second.lobbyKey == key) {
                    entries.push_back(ListedEntry(remote->second));
                } else {
                    // The room is gone, hidden or in another lobby. The last field tells clients
                    // to take it off their list, and the others are only fillers.
                    entries.push_back(
                        Value(Value::Array{Value(name), Value(std::int32_t{0}), Value(std::int32_t{0}),
                                           Value(false), Value(Properties{}), Value(true)}));
                }
            }
            SendRoomList(std::vector<PeerId>(lobby.members.begin(), lobby.members.end()), std::move(entries));
        }
        lobby.dirtyRooms.clear();
    }
}

// Sends entries in as many messages as the budget asks for. With the default limit of 16384 bytes
// the budget is 8192: entries of 5000, 3000 and 1000 bytes go as 8000 and 1000. An entry above the
// budget still goes, in a message of its own.
void RelayCore::SendRoomList(const std::vector<PeerId>& to, Value::Array entries) {
    // Split so that no list message exceeds half the message limit.
    const std::size_t budget = std::max<std::size_t>(config_.maxMessageBytes / 2, 256);
    Value::Array chunk;
    std::size_t size = 0;
    auto flush = [&] {
        Message list(OpCode::RoomList);
        list.Set(ParamKey::RoomList, std::move(chunk));
        Send(to, list);
        // The chunk was moved into the message, so it is given a fresh value before it is filled
        // again.
        chunk = Value::Array{};
        size = 0;
    };
    // An empty list is sent all the same: it tells a client that has just joined a lobby that
    // there are no rooms in it.
    if (entries.empty()) {
        flush();
        return;
    }
    for (auto& e : entries) {
        std::size_t n = ValueCodec::Encode(e).size();
        if (!chunk.empty() && size + n > budget) flush();
        size += n;
        chunk.push_back(std::move(e));
    }
    if (!chunk.empty()) flush();
}

// Encodes the message once and copies the bytes into the outbox of each receiver. Ids that are no
// longer connected are passed over.
void RelayCore::Send(std::span<const PeerId> to, const Message& m, bool reliable) {
    if (to.empty()) return;
    auto bytes = m.Encode();
    for (PeerId id : to) {
        auto it = peers_.find(id);
        if (it == peers_.end()) continue;
        Space(it->second, reliable, bytes.size() + FrameWriter::kMaxRecordOverhead).Message(bytes);
        ++stats_.messagesOut;
    }
}

// Tells the peer that a request failed, naming the request so the client can match the two. The
// peer stays connected; ending the connection is up to Kick.
void RelayCore::SendError(Peer& peer, OpCode op, ErrorCode code, const std::string& text) {
    ++stats_.errorsSent;
    Message e(OpCode::Error);
    e.Set(ParamKey::RequestOp, static_cast<std::uint8_t>(op))
        .Set(ParamKey::ErrorCode, static_cast<std::int32_t>(code))
        .Set(ParamKey::ErrorMessage, text);
    SendTo(peer.id, e);
}

// The ids of the connected members, without `except`. It is a copy, so the room may change while
// the caller goes through it.
std::vector<PeerId> RelayCore::RoomPeers(const Room& room, PeerId except) const {
    std::vector<PeerId> out;
    out.reserve(room.actors.size());
    for (const auto& [a, pid] : room.actors) {
        if (pid != except) out.push_back(pid);
    }
    return out;
}

// What property limits are measured by: the size on the wire, with no properties at all counting
// as 0.
std::size_t RelayCore::EncodedSize(const Properties& props) const {
    return props.empty() ? 0 : ValueCodec::Encode(Value(props)).size();
}

// Null if there is no such room. The pointer holds only as long as the room exists, which may end
// when its last member leaves.
const Room* RelayCore::FindRoom(const std::string& appVersion, const std::string& name) const {
    auto it = rooms_.find(RoomKey(appVersion, name));
    return it == rooms_.end() ? nullptr : &it->second;
}

// The version is part of the key, so clients of different versions can each have a room of the
// same name without meeting.
std::string RelayCore::RoomKey(const std::string& version, const std::string& name) {
    return version + kSep + name;
}

// Gives one member the whole state of the room: its settings, its properties and all players, away
// ones included. The send phase goes with the server time, as the ticks are counted on the
// server's clock.
void RelayCore::SendRoomJoined(PeerId to, const Room& room, int actor, std::int64_t now) {
    Value::Array players;
    for (const auto& [a, pid] : room.actors) {
        players.push_back(
            Value(Value::Array{Value(static_cast<std::int32_t>(a)), Value(peers_.at(pid).properties)}));
    }
    AppendAwayPlayers(room, players);
    Value::Array lobbyProps;
    for (const auto& k : room.lobbyProperties) lobbyProps.push_back(Value(k));
    Message joined(OpCode::RoomJoined);
    joined.Set(ParamKey::RoomName, room.name)
        .Set(ParamKey::MaxPlayers, static_cast<std::int32_t>(room.maxPlayers))
        .Set(ParamKey::IsOpen, room.isOpen)
        .Set(ParamKey::IsVisible, room.isVisible)
        .Set(ParamKey::CleanupCache, room.cleanupCache)
        .Set(ParamKey::RoomProperties, room.properties)
        .Set(ParamKey::LobbyProperties, std::move(lobbyProps))
        .Set(ParamKey::Players, std::move(players))
        .Set(ParamKey::MasterClient, static_cast<std::int32_t>(room.masterActor))
        .Set(ParamKey::ActorNumber, static_cast<std::int32_t>(actor))
        .Set(ParamKey::ServerTime, now)
        .Set(ParamKey::SendPhase, static_cast<std::int32_t>(room.sendPhaseMs));
    SendTo(to, joined);
}

// Leaves the result in scratch_, where the next selection overwrites it, so it has to be used or
// copied before that.
void RelayCore::SelectReceivers(const Room& room, PeerId sender, ReceiverGroup group) {
    switch (group) {
        case ReceiverGroup::All:
            scratch_ = RoomPeers(room);
            break;
        case ReceiverGroup::Others:
            scratch_ = RoomPeers(room, sender);
            break;
        case ReceiverGroup::MasterClient:
            // The master may be the sender itself. The lookup relies on masterActor naming a
            // connected member whenever there is one, which EnterRoom and LeaveRoom see to; here
            // the sender is in the room.
            scratch_.assign(1, room.actors.at(room.masterActor));
            break;
    }
}

}  // namespace kestrel::relay
