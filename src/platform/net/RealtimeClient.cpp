/*
 * Runs one client's session with a relay as a state machine that Service steps forward. Requests
 * encode their records into a reliable or an unreliable frame, and Service flushes both before and
 * after it lets the transport report events. Received frames are split into records, turned into
 * messages and passed to Deliver, whose handlers update state_ and room_ and then call the
 * listeners. When a connection drops inside a room, BeginRejoin keeps the room and ServiceRejoin
 * retries with the stored ticket; a loss that neither this nor a redirect takes up ends in Lost,
 * which clears the session.
 */
#include "platform/net/RealtimeClient.h"

#include "platform/base/Log.h"
#include "platform/net/ValueCodec.h"

#include <algorithm>

namespace kestrel {

namespace {

// A null value is a deletion, not a stored null: merging {a: null, b: 2} into {a: 1} leaves {b:
// 2}.
void Merge(Properties& into, const Properties& changes) {
    for (const auto& [k, v] : changes) {
        if (v.IsNull())
            into.erase(k);
        else
            into[k] = v;
    }
}

Message LobbyParams(Message m, const TypedLobby& lobby) {
    m.Set(ParamKey::LobbyName, lobby.name).Set(ParamKey::LobbyType, static_cast<std::uint8_t>(lobby.type));
    return m;
}

}  // namespace

const char* ToString(ClientState state) {
    switch (state) {
        case ClientState::Disconnected:
            return "Disconnected";
        case ClientState::Connecting:
            return "Connecting";
        case ClientState::ConnectedToMaster:
            return "ConnectedToMaster";
        case ClientState::Joining:
            return "Joining";
        case ClientState::Joined:
            return "Joined";
        case ClientState::Leaving:
            return "Leaving";
        case ClientState::Reconnecting:
            return "Reconnecting";
    }
    return "?";
}

// A null transport is accepted: Connect then refuses, SendMessage returns false and Service does
// nothing.
RealtimeClient::RealtimeClient(std::unique_ptr<IClientTransport> transport)
    : transport_(std::move(transport)) {}

// Closes the link without going through Lost, so OnDisconnected is not raised from the destructor.
RealtimeClient::~RealtimeClient() {
    if (transport_ && state_ != ClientState::Disconnected) transport_->Disconnect();
}

// Null and repeated listeners are ignored. The pointers are not owned, so a listener has to be
// removed before it is destroyed.
void RealtimeClient::AddListener(IRealtimeListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void RealtimeClient::RemoveListener(IRealtimeListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Callbacks run in the middle of message handling and may call back into this client, changing
// state_ or dropping room_. Handlers therefore finish their own changes first and pass copies, not
// references into the room.
template <class F>
void RealtimeClient::Notify(F&& f) {
    // A listener may add or remove listeners while being called.
    auto snapshot = listeners_;
    for (IRealtimeListener* l : snapshot) {
        // A listener that an earlier callback removed may already be destroyed, so the live list
        // is asked again before the call. One added during the round is first called in the next.
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
    }
}

// True means queued, not delivered: the bytes leave with a later flush, and a refusal by the
// transport is just logged. On false nothing was queued, so callers change state_ only after
// success.
bool RealtimeClient::SendMessage(const Message& m, bool reliable) {
    if (!transport_) return false;
    // The limit applies to encoded bytes, so encoding comes first. With a limit of 1000, 995 bytes
    // still pass and 996 are refused.
    auto bytes = m.Encode();
    // The relay's limit holds for a whole frame: the version byte and the record header count.
    if (bytes.size() + 1 + 1 + 3 > maxMessageBytes_) {
        // The relay would refuse it (and drop this connection): say so here instead.
        lastSendError_ = fmt::format("{0} of {1} bytes exceeds the relay's limit of {2} bytes",
                                     ToString(m.op()), bytes.size(), maxMessageBytes_);
        Log::Error("realtime: {0}; not sent", lastSendError_);
        return false;
    }
    // The error text describes the latest attempt alone, so a success wipes it.
    lastSendError_.clear();
    ++messagesSent_;
    Out(reliable, bytes.size()).Message(bytes);
    return true;
}

// Returns the writer for the record about to be added, first sending what it holds if the record
// might push the frame over the limit. An empty writer is left as it is, so the caller must have
// checked that the record fits on its own. The two writers are separate frames, so order holds
// among reliable records but not between reliable and unreliable ones.
FrameWriter& RealtimeClient::Out(bool reliable, std::size_t recordBytes) {
    FrameWriter& w = reliable ? outReliable_ : outUnreliable_;
    if (!w.empty() && w.size() + recordBytes + FrameWriter::kMaxRecordOverhead > maxMessageBytes_)
        SendFrame(w, reliable);
    return w;
}

// The frame is emptied whether or not the transport took it: a refused frame is logged and not
// tried again.
void RealtimeClient::SendFrame(FrameWriter& frame, bool reliable) {
    if (frame.empty()) return;
    if (transport_ && !transport_->Send(frame.bytes(), reliable))
        Log::Error("realtime: cannot send a frame of {0} records", frame.records());
    frame.Clear();
}

// Reliable records leave first, even when an unreliable one was queued before them.
void RealtimeClient::FlushOut() {
    SendFrame(outReliable_, true);
    SendFrame(outUnreliable_, false);
}

// ---------------------------------------------------------------- connection

bool RealtimeClient::Connect(const std::string& host, std::uint16_t port, std::int64_t nowMs) {
    // Refused during a rejoin too, since that state is not Disconnected. In offline mode
    // SetOfflineMode has already opened the local connection itself.
    if (state_ != ClientState::Disconnected || offline_) return false;
    if (!transport_) {
        Log::Error("realtime: no transport to connect with");
        return false;
    }
    // Leftovers of the last session go before the transport starts. An old kicked_ or ticket would
    // steer how the next loss is handled, and old records would leave ahead of the greeting.
    disconnectReason_.clear();
    disconnecting_ = false;
    host_ = host;
    port_ = port;
    kicked_ = false;
    ticket_.reset();
    rejoinAttempts_ = 0;
    outReliable_.Clear();
    outUnreliable_.Clear();
    if (!transport_->Connect(host, port)) {
        Log::Error("realtime: cannot connect to {0}:{1}", host, port);
        return false;
    }
    // This is just the start: the greeting goes out when the transport reports Connected, and the
    // relay's Welcome moves the state on to ConnectedToMaster.
    state_ = ClientState::Connecting;
    nextPingMs_ = nowMs;
    return true;
}

// Outside a rejoin this only asks for the end. state_ stays as it is until the transport reports
// Disconnected and OnTransport calls Lost, so Service must keep being called. disconnecting_ tells
// OnTransport that the loss was wanted and must not start a rejoin.
void RealtimeClient::Disconnect() {
    if (state_ == ClientState::Disconnected) return;
    if (state_ == ClientState::Reconnecting) {
        // Asked to stop trying: gone at once.
        if (transport_) transport_->Disconnect();
        // Listeners are told what broke the connection in the first place, if that is known, not
        // merely that the retries were stopped.
        Lost(interruption_.empty() ? "disconnected" : interruption_);
        return;
    }
    // A reason already recorded, such as a refusal by the relay, says more and is kept.
    if (disconnectReason_.empty()) disconnectReason_ = "disconnected";
    disconnecting_ = true;
    FlushOut();  // what was queued (a LeaveRoom) goes before the goodbye
    redirect_.reset();
    if (transport_) transport_->Disconnect();
}

// Offline play swaps the transport for one to a local relay, so the same messages and handlers
// serve both modes. The online transport is parked in onlineTransport_ meanwhile. The swap needs
// the Disconnected state because a live session would lose its transport.
bool RealtimeClient::SetOfflineMode(bool offline) {
    if (offline == offline_) return true;
    if (state_ != ClientState::Disconnected) {
        Log::Error("realtime: offline mode can only change while disconnected");
        return false;
    }
    if (!offline) {
        offline_ = false;
        // The assignment also destroys the local transport. The client stays disconnected until
        // Connect is called.
        transport_ = std::move(onlineTransport_);
        return true;
    }
    if (!offlineRelay_) {
        Log::Error("realtime: this client has no offline relay");
        return false;
    }
    // The members change only after the local relay has accepted the connection, so a failure
    // leaves the online transport in place.
    auto local = offlineRelay_(sendRate_);
    if (!local || !local->Connect("offline", 0)) {
        Log::Error("realtime: the offline relay did not start");
        return false;
    }
    offline_ = true;
    onlineTransport_ = std::move(transport_);
    transport_ = std::move(local);
    disconnectReason_.clear();
    disconnecting_ = false;
    state_ = ClientState::Connecting;
    // No clock value is at hand here; zero makes the first ping due at the first connected
    // Service.
    nextPingMs_ = 0;
    return true;
}

// One step of the session. Deadlines, pings and stream times are compared with nowMs, so each call
// must take it from the same clock. The order matters: old records leave first, then rejoin and
// silence checks may end the session, and streams are written after incoming messages, so they
// follow ownership changes that just arrived.
void RealtimeClient::Service(std::int64_t nowMs) {
    if (!transport_) return;
    FlushOut();  // queued since the last Service: it leaves as it would have then
    transport_->AdvanceTime(nowMs);
    if (state_ == ClientState::Reconnecting) {
        ServiceRejoin(nowMs);
        if (state_ == ClientState::Disconnected) return;
    }
    // A dead link can look open to the transport, so silence is judged by the last record heard.
    // lastHeardMs_ is negative until a record arrives, which keeps a connection that has not
    // spoken yet out of this check.
    if (IsConnected() && !disconnecting_ && !offline_ && lastHeardMs_ >= 0 &&
        nowMs - lastHeardMs_ > Scaled(kRelaySilenceMs)) {
        const std::string reason = fmt::format("the relay was silent for {0} ms", nowMs - lastHeardMs_);
        Log::Warning("realtime: {0}", reason);
        transport_->Abandon();
        // The time belongs to the abandoned link. Resetting it turns the check off until the next
        // link delivers something.
        lastHeardMs_ = -1;
        if (!BeginRejoin(reason, nowMs)) Lost(reason);
        if (state_ == ClientState::Disconnected) return;
    }
    // The ping goes out before the transport moves bytes, so it leaves in this round.
    if (IsConnected() && !disconnecting_ && nowMs >= nextPingMs_) {
        nextPingMs_ = nowMs + kPingIntervalMs;
        Message ping(OpCode::Ping);
        ping.Set(ParamKey::ClientTime, nowMs);
        // Sent unreliably because a resent ping would count its resend wait as part of the round
        // trip and spoil the clock estimate.
        SendMessage(ping, false);
    }
    if (state_ != ClientState::Disconnected) {
        transport_->Service(
            [&](TransportEvent ev, std::span<const std::uint8_t> bytes) { OnTransport(ev, bytes, nowMs); });
    }
    // Acted on here, after the transport's callbacks for this round have returned.
    if (redirect_ && redirect_->connectNow) ServiceRedirect(nowMs);
    // Alone in the room there is nobody to read the updates, so the writers are not even run.
    if (InRoom() && !disconnecting_ && room_->playerCount() > 1) SendStreams(nowMs);
    // What this Service queued goes out in this round, not the next.
    FlushOut();
    if (transport_) transport_->Flush();
}

void RealtimeClient::OnTransport(TransportEvent ev, std::span<const std::uint8_t> bytes, std::int64_t now) {
    switch (ev) {
        case TransportEvent::Connected: {
            // The same greeting opens a first connection and a rejoin attempt. What the answering
            // Welcome means is decided by state_ in Deliver.
            Message hello(OpCode::Connect);
            hello.Set(ParamKey::ProtocolVersion, kProtocolVersion).Set(ParamKey::AppVersion, appVersion_);
            if (!localProperties_.empty()) hello.Set(ParamKey::PlayerProperties, localProperties_);
            SendMessage(hello);
            FlushOut();  // the greeting can be answered in this Service
            break;
        }
        case TransportEvent::Received:
            ReceiveFrame(bytes, now);
            break;
        case TransportEvent::Disconnected: {
            // Asked first: when it claims the event, none of the loss handling below runs and
            // listeners hear of no disconnect here.
            if (RedirectDisconnected(now)) break;
            if (state_ == ClientState::Reconnecting) {
                attemptStartMs_ = -1;  // this attempt failed; the next one waits its turn
                break;
            }
            // Lost may have run already, as after a refused rejoin, and a second call would tell
            // the listeners twice.
            if (state_ == ClientState::Disconnected) break;
            const std::string reason = disconnectReason_.empty() ? "connection lost" : disconnectReason_;
            // A connection that went unasked while in the room: try to get back into it. One the
            // relay closed on purpose (it said why) does not come back.
            if (!disconnecting_ && !kicked_ && BeginRejoin(reason, now)) break;
            Lost(reason);
            break;
        }
    }
}

// Turns the three record kinds into the same Message form, so Deliver needs one switch for them
// all. An undecodable record is dropped by itself. A malformed frame stops the reading, but the
// records before the damage have been delivered by then.
void RealtimeClient::ReceiveFrame(std::span<const std::uint8_t> bytes, std::int64_t now) {
    FrameReader reader(bytes);
    if (!reader.versionOk()) {
        // A relay of the unframed protocol answers in its own format: say so and go.
        auto m = Message::Decode(bytes, &types_);
        if (!m || !IsServerOp(m->op())) {
            Log::Error("realtime: dropped an undecodable frame of {0} bytes", bytes.size());
            return;
        }
        std::string said;
        if (!m->Get(ParamKey::Reason, said)) m->Get(ParamKey::ErrorMessage, said);
        const std::string reason = "the relay speaks an older protocol" +
                                   (said.empty() ? std::string() : " (it said: " + said + ")");
        Log::Error("realtime: {0}", reason);
        // The flag keeps the coming loss from starting a rejoin to a relay that cannot be
        // understood, and lets later frames of this kind pass without a second Disconnect.
        if (!kicked_) {
            kicked_ = true;
            disconnectReason_ = reason;
            disconnecting_ = true;
            transport_->Disconnect();
        }
        return;
    }
    FrameReader::Record record;
    while (reader.Next(record)) {
        ++messagesReceived_;
        // Noted before decoding: even a record that is dropped below shows that the relay is
        // alive.
        lastHeardMs_ = now;
        switch (record.kind) {
            case FrameRecord::Message: {
                auto m = Message::Decode(record.message, &types_);
                // A client operation coming from the relay is dropped like an undecodable message,
                // so this path hands Deliver relay operations only.
                if (!m || !IsServerOp(m->op())) {
                    Log::Error("realtime: dropped an undecodable message of {0} bytes",
                               record.message.size());
                    continue;
                }
                Deliver(*m, now);
                break;
            }
            case FrameRecord::StreamData: {
                auto data = ValueCodec::Decode(record.stream.data, &types_);
                if (!data) {
                    Log::Error("realtime: dropped an undecodable update of view {0}", record.stream.view);
                    continue;
                }
                Message m(OpCode::StreamData);
                m.Set(ParamKey::Sender, record.stream.sender)
                    .Set(ParamKey::ViewId, record.stream.view)
                    .Set(ParamKey::SentTime, record.stream.sent)
                    .Set(ParamKey::Data, std::move(*data));
                Deliver(m, now);
                break;
            }
            case FrameRecord::EventData: {
                Message m(OpCode::EventData);
                m.Set(ParamKey::EventCode, record.eventData.code)
                    .Set(ParamKey::Sender, record.eventData.sender);
                // An event record may carry no data. Data is then left unset and the event is
                // delivered with its default content instead of being dropped as undecodable.
                if (!record.eventData.data.empty()) {
                    auto data = ValueCodec::Decode(record.eventData.data, &types_);
                    if (!data) {
                        Log::Error("realtime: dropped an undecodable event {0}", record.eventData.code);
                        continue;
                    }
                    m.Set(ParamKey::Data, std::move(*data));
                }
                Deliver(m, now);
                break;
            }
            default:
                Log::Error("realtime: dropped a client record from the relay");
                break;
        }
        // A handler or listener may have ended the session, and the remaining records belong to
        // it.
        if (state_ == ClientState::Disconnected) return;
    }
    if (reader.failed())
        Log::Error("realtime: dropped the rest of a malformed frame of {0} bytes", bytes.size());
}

// Ends the session. State bound to the connection is cleared before the listeners are called, so
// they see a disconnected client and may call Connect from the callback. localProperties_, lobby_
// and views_ are not touched and carry over to the next connection.
void RealtimeClient::Lost(const std::string& reason) {
    outReliable_.Clear();
    outUnreliable_.Clear();
    state_ = ClientState::Disconnected;
    redirect_.reset();
    redirects_ = 0;
    redirectedRandom_ = false;
    disconnecting_ = false;
    kicked_ = false;
    lastHeardMs_ = -1;
    ticket_.reset();
    attemptStartMs_ = -1;
    room_.reset();
    viewOwners_.clear();
    inLobby_ = false;
    roomList_.clear();
    disconnectReason_ = reason;
    Notify([&](IRealtimeListener& l) { l.OnDisconnected(reason); });
}

// ---------------------------------------------------------------- incoming

void RealtimeClient::Deliver(const Message& m, std::int64_t now) {
    switch (m.op()) {
        case OpCode::Welcome: {
            std::int64_t serverTime = 0;
            std::int32_t rate = 0;
            // A first estimate that leaves out the travel time; the first usable Pong replaces it.
            // Relay time 10500 at local time 500 gives an offset of 10000.
            if (m.Get(ParamKey::ServerTime, serverTime)) clockOffsetMs_ = serverTime - now;
            // NextStreamTime divides by the rate, so zero or less is ignored. relaySendRate_ keeps
            // the relay's own value, which lets NextStreamTime see whether sendRate_ still matches
            // it.
            if (m.Get(ParamKey::SendRate, rate) && rate > 0) sendRate_ = relaySendRate_ = rate;
            std::int32_t largest = 0;
            if (m.Get(ParamKey::MaxMessageBytes, largest) && largest > 0)
                maxMessageBytes_ = static_cast<std::size_t>(largest);
            if (state_ == ClientState::Reconnecting) {
                if (!ticket_) break;
                // The state stays Reconnecting. A RoomJoined for the same room and actor completes
                // the return, and an Error for RejoinRoom ends it.
                Message back(OpCode::RejoinRoom);
                back.Set(ParamKey::RoomName, ticket_->room)
                    .Set(ParamKey::ActorNumber, static_cast<std::int32_t>(ticket_->actor))
                    .Set(ParamKey::RejoinToken, ticket_->token);
                WithTicket(back);  // a relay that checks tickets asks who takes the place back
                SendMessage(back);
                break;
            }
            // When a redirect takes the Welcome, the state change and OnConnectedToMaster below
            // are skipped.
            if (RedirectWelcomed()) break;
            state_ = ClientState::ConnectedToMaster;
            Notify([](IRealtimeListener& l) { l.OnConnectedToMaster(); });
            break;
        }
        case OpCode::Pong: {
            std::int64_t sent = 0, serverTime = 0;
            // A send time later than now would give a negative round trip.
            if (!m.Get(ParamKey::ClientTime, sent) || !m.Get(ParamKey::ServerTime, serverTime) || sent > now)
                break;
            int rtt = static_cast<int>(now - sent);
            rttMs_ = rtt;
            // Trust the quicker round trips: their half is the better guess of the way back.
            if (bestRttMs_ < 0 || rtt <= bestRttMs_ * 2 + 5) {
                // Sent at 1000 and back at 1040 with relay time 5000: the round trip is 40, the
                // relay clock is taken to read 5020 now, and the offset becomes 3980. With a best
                // of 20, round trips above 45 still set rttMs_ but leave the clock alone.
                clockOffsetMs_ = serverTime + rtt / 2 - now;
                bestRttMs_ = bestRttMs_ < 0 ? rtt : std::min(bestRttMs_, rtt);
            }
            break;
        }
        case OpCode::Error:
            HandleError(m);
            break;
        case OpCode::Disconnecting: {
            std::string reason;
            // Nothing closes here. The flag makes OnTransport treat the disconnect that follows as
            // final instead of rejoining.
            kicked_ = true;
            if (m.Get(ParamKey::Reason, reason)) {
                // A version refusal already said why; keep that text.
                if (disconnectReason_.empty() || disconnectReason_ == "disconnected")
                    disconnectReason_ = reason;
            }
            break;
        }
        case OpCode::LobbyJoined: {
            TypedLobby lobby;
            std::uint8_t type = 0;
            m.Get(ParamKey::LobbyName, lobby.name);
            m.Get(ParamKey::LobbyType, type);
            lobby.type = static_cast<LobbyType>(type);
            // Remembered beyond the stay in the lobby: after leaving a room the client goes back
            // to this one, unless LeaveLobby has cleared it.
            lobby_ = lobby;
            inLobby_ = true;
            roomList_.clear();
            Notify([](IRealtimeListener& l) { l.OnJoinedLobby(); });
            break;
        }
        case OpCode::LobbyLeft:
            inLobby_ = false;
            roomList_.clear();
            Notify([](IRealtimeListener& l) { l.OnLeftLobby(); });
            break;
        case OpCode::RoomList: {
            Value::Array entries;
            if (!m.Get(ParamKey::RoomList, entries)) break;
            std::vector<RoomInfo> changed;
            for (const auto& e : entries) {
                const auto* a = e.Get<Value::Array>();
                // An entry is [name, player count, maximum, open, properties, removed]. One of
                // another shape is skipped and the rest of the list still counts.
                if (!a || a->size() != 6) continue;
                RoomInfo info;
                std::int32_t count = 0, max = 0;
                if (!FromValue((*a)[0], info.name) || !FromValue((*a)[1], count) ||
                    !FromValue((*a)[2], max) || !FromValue((*a)[3], info.isOpen) ||
                    !FromValue((*a)[4], info.customProperties) || !FromValue((*a)[5], info.removedFromList))
                    continue;
                info.playerCount = count;
                info.maxPlayers = max;
                if (info.removedFromList)
                    roomList_.erase(info.name);
                else
                    roomList_[info.name] = info;
                // Listeners get just the changes, removed rooms included, while roomList_ holds
                // the merged list.
                changed.push_back(std::move(info));
            }
            Notify([&](IRealtimeListener& l) { l.OnRoomListUpdate(changed); });
            break;
        }
        case OpCode::RoomJoined:
            HandleRoomJoined(m);
            break;
        case OpCode::RejoinTicket:
            HandleTicket(m);
            break;
        case OpCode::PlayerAway:
        case OpCode::PlayerReturned: {
            std::int32_t actor = 0;
            if (!room_ || !m.Get(ParamKey::ActorNumber, actor)) break;
            auto it = room_->players.find(actor);
            if (it == room_->players.end()) break;
            const bool back = m.op() == OpCode::PlayerReturned;
            it->second.isAway = !back;
            if (back) m.Get(ParamKey::PlayerProperties, it->second.customProperties);
            Player copy = it->second;
            if (back)
                Notify([&](IRealtimeListener& l) { l.OnPlayerReturned(copy); });
            else
                Notify([&](IRealtimeListener& l) { l.OnPlayerAway(copy); });
            break;
        }
        case OpCode::RoomLeft:
            ticket_.reset();
            room_.reset();
            localActor_ = 0;
            viewOwners_.clear();
            state_ = ClientState::ConnectedToMaster;
            Notify([](IRealtimeListener& l) { l.OnLeftRoom(); });
            // The state is checked again because a listener may have started a create or join in
            // OnLeftRoom, and a lobby request would cut across it.
            if (lobby_ && state_ == ClientState::ConnectedToMaster) JoinLobby(*lobby_);
            break;
        case OpCode::PlayerJoined: {
            std::int32_t actor = 0;
            Player p;
            if (!room_ || !m.Get(ParamKey::ActorNumber, actor)) break;
            m.Get(ParamKey::PlayerProperties, p.customProperties);
            p.actorNumber = actor;
            room_->players[actor] = p;
            Notify([&](IRealtimeListener& l) { l.OnPlayerEnteredRoom(p); });
            break;
        }
        case OpCode::PlayerLeft: {
            std::int32_t actor = 0;
            if (!room_ || !m.Get(ParamKey::ActorNumber, actor)) break;
            auto it = room_->players.find(actor);
            if (it == room_->players.end()) break;
            // Copied before the erase: listeners get the player's last known properties and find
            // it already gone from the room.
            Player p = it->second;
            room_->players.erase(it);
            Notify([&](IRealtimeListener& l) { l.OnPlayerLeftRoom(p); });
            break;
        }
        case OpCode::MasterChanged: {
            std::int32_t actor = 0;
            if (!room_ || !m.Get(ParamKey::MasterClient, actor)) break;
            // The number is stored even if that player is not known here; the callback needs a
            // player to pass and is then left out.
            room_->masterClientId = actor;
            const Player* p = room_->GetPlayer(actor);
            if (!p) break;
            Player copy = *p;
            Notify([&](IRealtimeListener& l) { l.OnMasterClientSwitched(copy); });
            break;
        }
        case OpCode::PlayerPropertiesChanged: {
            std::int32_t actor = 0;
            Properties changes;
            if (!room_ || !m.Get(ParamKey::ActorNumber, actor) || !m.Get(ParamKey::PlayerProperties, changes))
                break;
            auto it = room_->players.find(actor);
            if (it == room_->players.end()) break;
            Merge(it->second.customProperties, changes);
            // localProperties_ is what the next connect or join sends, so it follows changes the
            // relay reports for this actor.
            if (actor == localActor_) Merge(localProperties_, changes);
            Player copy = it->second;
            Notify([&](IRealtimeListener& l) { l.OnPlayerPropertiesUpdate(copy, changes); });
            break;
        }
        case OpCode::RoomPropertiesChanged: {
            if (!room_) break;
            Properties changes;
            m.Get(ParamKey::RoomProperties, changes);
            m.Get(ParamKey::IsOpen, room_->isOpen);
            m.Get(ParamKey::IsVisible, room_->isVisible);
            Merge(room_->customProperties, changes);
            Notify([&](IRealtimeListener& l) { l.OnRoomPropertiesUpdate(changes); });
            break;
        }
        case OpCode::EventData: {
            EventData ev;
            std::int32_t sender = 0;
            if (!room_ || !m.Get(ParamKey::EventCode, ev.code)) break;
            m.Get(ParamKey::Sender, sender);
            ev.sender = sender;
            if (const Value* v = m.Find(ParamKey::Data)) ev.content = *v;
            Notify([&](IRealtimeListener& l) { l.OnEvent(ev); });
            break;
        }
        case OpCode::RpcData:
            HandleRpc(m);
            break;
        case OpCode::StreamData:
            HandleStream(m);
            break;
        default:
            break;
    }
}

// Takes back the waiting state of the request that failed and calls the matching failure callback.
// RequestOp picks the case, and an operation without a case of its own goes to OnError.
void RealtimeClient::HandleError(const Message& m) {
    std::uint8_t op = 0;
    std::int32_t rawCode = 0;
    std::string text;
    m.Get(ParamKey::RequestOp, op);
    m.Get(ParamKey::ErrorCode, rawCode);
    m.Get(ParamKey::ErrorMessage, text);
    auto code = static_cast<ErrorCode>(rawCode);
    switch (static_cast<OpCode>(op)) {
        case OpCode::Connect:
            if (code == ErrorCode::RoomElsewhere && BeginMove(m)) break;
            // Just the reason is recorded. When the connection closes, OnTransport hands it to
            // Lost, and a Disconnecting message in between does not overwrite it.
            disconnectReason_ = text;
            Log::Error("realtime: the relay refused the connection: {0}", text);
            break;
        case OpCode::CreateRoom:
            // Changed before the callback, so a listener can try again from inside it. The test
            // keeps a late error from pulling the client out of a state it has since moved to.
            if (state_ == ClientState::Joining) state_ = ClientState::ConnectedToMaster;
            creating_ = false;
            Notify([&](IRealtimeListener& l) { l.OnCreateRoomFailed(code, text); });
            break;
        case OpCode::JoinRoom:
            // A room on another relay is not yet a failure: if BeginRedirect takes over, no
            // callback is made here.
            if (code == ErrorCode::RoomElsewhere && state_ == ClientState::Joining && BeginRedirect(m)) break;
            if (state_ == ClientState::Joining) state_ = ClientState::ConnectedToMaster;
            // The caller asked for a random room, so it must hear the random failure even though
            // the request that failed was a JoinRoom.
            if (redirectedRandom_) {
                // The room a random join was sent to filled or closed meanwhile.
                redirectedRandom_ = false;
                Notify([&](IRealtimeListener& l) { l.OnJoinRandomFailed(code, text); });
                break;
            }
            Notify([&](IRealtimeListener& l) { l.OnJoinRoomFailed(code, text); });
            break;
        case OpCode::JoinRandomRoom:
            if (code == ErrorCode::RoomElsewhere && state_ == ClientState::Joining && BeginRedirect(m)) break;
            if (state_ == ClientState::Joining) state_ = ClientState::ConnectedToMaster;
            Notify([&](IRealtimeListener& l) { l.OnJoinRandomFailed(code, text); });
            break;
        case OpCode::RejoinRoom:
            if (state_ != ClientState::Reconnecting) break;
            Log::Error("realtime: the relay refused the rejoin: {0}", text);
            // A refusal is final: the retries stop here instead of using up the rest of the
            // window.
            if (transport_) transport_->Disconnect();
            Lost(interruption_ + "; could not rejoin: " + text);
            break;
        default:
            Log::Error("realtime: {0} failed: {1}", ToString(static_cast<OpCode>(op)), text);
            Notify([&](IRealtimeListener& l) { l.OnError(code, text); });
            break;
    }
}

// Answers a create, both kinds of join and a rejoin. The room is built aside, so a description
// without a name or actor number leaves room_ and state_ as they were.
void RealtimeClient::HandleRoomJoined(const Message& m) {
    Room room;
    std::int32_t max = 0, master = 0, actor = 0, phase = -1;
    // -1 means the relay gave no usable phase; NextStreamTime then spaces updates from the last
    // send time.
    sendPhaseMs_ = m.Get(ParamKey::SendPhase, phase) && phase >= 0 ? phase : -1;
    Value::Array players, lobbyProps;
    if (!m.Get(ParamKey::RoomName, room.name) || !m.Get(ParamKey::ActorNumber, actor)) {
        Log::Error("realtime: incomplete room description");
        return;
    }
    m.Get(ParamKey::MaxPlayers, max);
    m.Get(ParamKey::MasterClient, master);
    m.Get(ParamKey::IsOpen, room.isOpen);
    m.Get(ParamKey::IsVisible, room.isVisible);
    m.Get(ParamKey::CleanupCache, room.cleanupCacheOnLeave);
    m.Get(ParamKey::RoomProperties, room.customProperties);
    m.Get(ParamKey::LobbyProperties, lobbyProps);
    m.Get(ParamKey::Players, players);
    room.maxPlayers = max;
    room.masterClientId = master;
    for (const auto& k : lobbyProps) {
        if (const auto* s = k.Get<std::string>()) room.propertiesListedInLobby.push_back(*s);
    }
    ParsePlayers(players, actor, room);
    // The same room and actor means the old place was regained, so view ids and owners stay valid.
    // Any other answer is treated as a fresh join, which resets them.
    if (state_ == ClientState::Reconnecting && room_ && room.name == room_->name && actor == localActor_) {
        HandleRejoined(std::move(room), actor);
        return;
    }
    room_ = std::move(room);
    localActor_ = actor;
    // View ids are unique only within a room, so counting starts again for every actor.
    nextViewId_.clear();
    viewOwners_.clear();
    inLobby_ = false;
    roomList_.clear();
    state_ = ClientState::Joined;
    redirects_ = 0;
    redirectedRandom_ = false;
    // Copied and cleared before the callbacks, so a later join is not announced as a creation.
    // OnCreatedRoom comes before OnJoinedRoom, and both find the room in place.
    bool created = creating_;
    creating_ = false;
    if (created) Notify([](IRealtimeListener& l) { l.OnCreatedRoom(); });
    Notify([](IRealtimeListener& l) { l.OnJoinedRoom(); });
}

// A malformed entry is skipped without giving up the room. If an actor number appears twice, the
// later entry replaces the earlier one.
void RealtimeClient::ParsePlayers(const Value::Array& players, int localActor, Room& into) const {
    for (const auto& p : players) {
        const auto* entry = p.Get<Value::Array>();
        std::int32_t a = 0;
        Player player;
        // [actor, properties], with a third element true for a member that is away.
        if (!entry || entry->size() < 2 || entry->size() > 3 || !FromValue((*entry)[0], a) ||
            !FromValue((*entry)[1], player.customProperties))
            continue;
        if (entry->size() == 3 && !FromValue((*entry)[2], player.isAway)) continue;
        player.actorNumber = a;
        player.isLocal = a == localActor;
        into.players[a] = std::move(player);
    }
}

// ---------------------------------------------------------------- rejoining

void RealtimeClient::HandleTicket(const Message& m) {
    // Built aside and moved in whole, so an incomplete message leaves the previous ticket usable.
    // A newer complete one replaces it.
    Ticket t;
    std::int32_t actor = 0, window = 0;
    if (!m.Get(ParamKey::RoomName, t.room) || !m.Get(ParamKey::ActorNumber, actor) ||
        !m.Get(ParamKey::RejoinToken, t.token) || !m.Get(ParamKey::RejoinWindowMs, window))
        return;
    t.actor = actor;
    t.windowMs = window;
    ticket_ = std::move(t);
}

// Starts the rejoin phase, or returns false with nothing changed, in which case the caller has to
// call Lost. It needs the Joined state and a ticket for this very room and actor, so a client that
// was already leaving does not come back. room_ is kept throughout for HandleRejoined to compare
// with.
bool RealtimeClient::BeginRejoin(const std::string& reason, std::int64_t now) {
    if (!autoRejoin_ || offline_ || state_ != ClientState::Joined || !room_ || !ticket_ ||
        ticket_->room != room_->name || ticket_->actor != localActor_ || ticket_->windowMs <= 0)
        return false;
    state_ = ClientState::Reconnecting;
    interruption_ = reason;
    rejoinDeadlineMs_ = now + Scaled(ticket_->windowMs);
    // Due at once, so the first attempt starts in the next Service.
    nextAttemptMs_ = now;
    rejoinWaitMs_ = Scaled(kRejoinFirstWaitMs);
    attemptStartMs_ = -1;
    rejoinAttempts_ = 0;
    Log::Warning("realtime: {0}; rejoining room '{1}' as actor {2} (for up to {3} ms)", reason, room_->name,
                 localActor_, ticket_->windowMs);
    Notify([&](IRealtimeListener& l) { l.OnConnectionInterrupted(reason); });
    return true;
}

// Runs one attempt at a time; attemptStartMs_ is -1 while none is under way. The deadline is
// looked at only between attempts, so one begun just before it may still succeed after it.
void RealtimeClient::ServiceRejoin(std::int64_t now) {
    if (attemptStartMs_ >= 0 && now - attemptStartMs_ >= Scaled(kRejoinAttemptMs)) {
        transport_->Disconnect();  // this attempt took too long
        attemptStartMs_ = -1;
    }
    if (attemptStartMs_ >= 0) return;
    if (now >= rejoinDeadlineMs_) {
        transport_->Disconnect();
        Lost(interruption_ + "; could not rejoin within the rejoin window");
        return;
    }
    if (now < nextAttemptMs_) return;
    ++rejoinAttempts_;
    attemptStartMs_ = now;
    // The wait runs from the start of an attempt, so one that failed slowly may be followed by the
    // next straight away. With a first wait of W, the starts are at least W, then 2W, then 4W
    // apart, up to the cap.
    nextAttemptMs_ = now + rejoinWaitMs_;
    rejoinWaitMs_ = std::min(rejoinWaitMs_ * 2, Scaled(kRejoinMaxWaitMs));
    // An immediate failure frees the slot, but the next attempt still waits until nextAttemptMs_.
    if (!transport_->Connect(host_, port_)) attemptStartMs_ = -1;
}

// Puts the new room in place and then reports how its members and master differ from the old one.
// View ids and owners are left untouched, unlike on a fresh join. Properties that changed
// meanwhile are already in room_ and get no callback of their own.
void RealtimeClient::HandleRejoined(Room room, int actor) {
    Room before = std::move(*room_);
    room_ = std::move(room);
    localActor_ = actor;
    state_ = ClientState::Joined;
    attemptStartMs_ = -1;
    kicked_ = false;
    ++rejoins_;
    inLobby_ = false;
    roomList_.clear();
    // Makes updates due at once. Zero also tells SendStreams to skip its lateness measure, which
    // would otherwise count the whole outage as a late Service.
    nextStreamMs_ = 0;
    Log::Info("realtime: back in room '{0}' as actor {1} after {2} attempts", room_->name, actor,
              rejoinAttempts_);
    // What changed while this client was away, as it would have been told.
    for (const auto& [a, p] : before.players) {
        // room_ already shows the present, so a listener told that a player left no longer finds
        // it there.
        if (a == localActor_ || room_->GetPlayer(a)) continue;
        Player gone = p;
        Notify([&](IRealtimeListener& l) { l.OnPlayerLeftRoom(gone); });
    }
    for (const auto& [a, p] : room_->players) {
        if (a == localActor_) continue;
        const Player* was = before.GetPlayer(a);
        Player now = p;
        if (!was)
            Notify([&](IRealtimeListener& l) { l.OnPlayerEnteredRoom(now); });
        else if (was->isAway && !p.isAway)
            Notify([&](IRealtimeListener& l) { l.OnPlayerReturned(now); });
        else if (!was->isAway && p.isAway)
            Notify([&](IRealtimeListener& l) { l.OnPlayerAway(now); });
    }
    // Told after the members, so a master who joined meanwhile has been announced as a player
    // first.
    if (before.masterClientId != room_->masterClientId) {
        if (const Player* master = room_->GetPlayer(room_->masterClientId)) {
            Player copy = *master;
            Notify([&](IRealtimeListener& l) { l.OnMasterClientSwitched(copy); });
        }
    }
    Notify([](IRealtimeListener& l) { l.OnRejoinedRoom(); });
}

void RealtimeClient::HandleRpc(const Message& m) {
    std::int32_t viewId = 0, sender = 0;
    std::string method;
    Value::Array args;
    if (!room_ || !m.Get(ParamKey::ViewId, viewId) || !m.Get(ParamKey::Method, method)) return;
    m.Get(ParamKey::Sender, sender);
    m.Get(ParamKey::Arguments, args);
    auto it = views_.find(viewId);
    if (it == views_.end()) {
        Log::Error("Received RPC \"{0}\" for view {1} that does not exist here", method, viewId);
        return;
    }
    auto targets = it->second.targets;  // a call may change the view's targets
    rpcSender_ = sender;
    // One target that accepts the call is enough. An error is logged only if none did, and wrong
    // arguments are named before an unknown method because they show that the method exists.
    bool invoked = false, wrongArgs = false;
    for (const auto& t : targets) {
        switch (rpcs_.Invoke(method, t, args)) {
            case RpcRegistry::Result::Invoked:
                invoked = true;
                break;
            case RpcRegistry::Result::WrongArguments:
                wrongArgs = true;
                break;
            case RpcRegistry::Result::UnknownMethod:
                break;
        }
    }
    // The sender is known just while the targets run; outside a call it reads 0.
    rpcSender_ = 0;
    if (invoked) return;
    if (wrongArgs)
        Log::Error("RPC \"{0}\" on view {1}: wrong arguments ({2} given)", method, viewId, args.size());
    else
        Log::Error("RPC \"{0}\" on view {1}: no such method", method, viewId);
}

void RealtimeClient::HandleStream(const Message& m) {
    std::int32_t viewId = 0, sender = 0;
    std::int64_t sent = 0;
    Value::Array data;
    if (!room_ || !m.Get(ParamKey::ViewId, viewId) || !m.Get(ParamKey::Data, data)) return;
    m.Get(ParamKey::Sender, sender);
    m.Get(ParamKey::SentTime, sent);
    auto it = views_.find(viewId);
    // A view this client owns is skipped because its state is set here, not received.
    if (it == views_.end() || !it->second.reader || IsMine(viewId)) return;
    // Only the view's owner writes its state: an update still on its way from an owner that
    // handed the view over (or left) would pull the copy back.
    if (sender != OwnerOfView(viewId)) return;
    // The stream only points at data, so a reader must not keep it after the call.
    NetworkStream stream(data, sent, sender);
    // Called through a copy because the reader may remove or replace this view, which would
    // destroy the function while it runs.
    auto reader = it->second.reader;
    reader(stream);
}

// ---------------------------------------------------------------- lobbies and rooms

bool RealtimeClient::JoinLobby(const TypedLobby& lobby) {
    if (!IsConnected() || InRoom() || state_ == ClientState::Joining) return false;
    return SendMessage(LobbyParams(Message(OpCode::JoinLobby), lobby));
}

bool RealtimeClient::LeaveLobby() {
    if (!inLobby_) return false;
    // Forgotten at once, so that leaving a room later does not lead back into this lobby.
    lobby_.reset();
    return SendMessage(Message(OpCode::LeaveLobby));
}

bool RealtimeClient::CreateRoom(const std::string& name, const RoomOptions& options,
                                const TypedLobby* lobby) {
    // Creating and joining start only from this state. Success moves on to Joining, so a second
    // request is refused until the first is answered.
    if (state_ != ClientState::ConnectedToMaster) return false;
    Message m(OpCode::CreateRoom);
    Value::Array listed;
    for (const auto& k : options.customRoomPropertiesForLobby) listed.push_back(Value(k));
    m.Set(ParamKey::RoomName, name)
        .Set(ParamKey::MaxPlayers, static_cast<std::int32_t>(options.maxPlayers))
        .Set(ParamKey::IsOpen, options.isOpen)
        .Set(ParamKey::IsVisible, options.isVisible)
        .Set(ParamKey::CleanupCache, options.cleanupCacheOnLeave)
        .Set(ParamKey::RoomProperties, options.customRoomProperties)
        .Set(ParamKey::LobbyProperties, std::move(listed))
        .Set(ParamKey::PlayerProperties, localProperties_);
    if (lobby) m = LobbyParams(std::move(m), *lobby);
    WithTicket(m);
    if (!SendMessage(m)) return false;
    // The relay answers a create with the same RoomJoined as a join, and this flag is what makes
    // HandleRoomJoined raise OnCreatedRoom as well.
    creating_ = true;
    state_ = ClientState::Joining;
    return true;
}

// Adds the ticket that names the joining account. It is not the rejoin ticket in ticket_, which
// gives a lost member its place back; a RejoinRoom carries both.
void RealtimeClient::WithTicket(Message& m) const {
    // The offline relay admits its one player without one.
    if (!joinTicket_.empty() && !offline_) m.Set(ParamKey::JoinTicket, joinTicket_);
}

bool RealtimeClient::JoinRoom(const std::string& name) {
    if (state_ != ClientState::ConnectedToMaster) return false;
    Message m(OpCode::JoinRoom);
    m.Set(ParamKey::RoomName, name).Set(ParamKey::PlayerProperties, localProperties_);
    WithTicket(m);
    if (!SendMessage(m)) return false;
    lastJoinRoom_ = name;
    state_ = ClientState::Joining;
    return true;
}

bool RealtimeClient::JoinRandomRoom(const std::string& sqlFilter, int expectedMaxPlayers,
                                    MatchmakingMode mode, const TypedLobby* lobby) {
    // The filter is passed on unchecked. If the relay rejects it, the error arrives later through
    // OnJoinRandomFailed.
    if (state_ != ClientState::ConnectedToMaster) return false;
    Message m(OpCode::JoinRandomRoom);
    m.Set(ParamKey::Filter, sqlFilter)
        .Set(ParamKey::ExpectedMaxPlayers, static_cast<std::int32_t>(expectedMaxPlayers))
        .Set(ParamKey::MatchmakingMode, static_cast<std::uint8_t>(mode))
        .Set(ParamKey::PlayerProperties, localProperties_);
    if (lobby) m = LobbyParams(std::move(m), *lobby);
    WithTicket(m);
    if (!SendMessage(m)) return false;
    state_ = ClientState::Joining;
    return true;
}

bool RealtimeClient::LeaveRoom() {
    if (!InRoom()) return false;
    if (!SendMessage(Message(OpCode::LeaveRoom))) return false;
    // room_ stays until RoomLeft arrives. Since BeginRejoin asks for Joined, a connection lost
    // from here on does not bring the client back.
    state_ = ClientState::Leaving;
    return true;
}

// ---------------------------------------------------------------- properties

void RealtimeClient::SetLocalPlayerProperties(const Properties& changes) {
    Merge(localProperties_, changes);
    if (!IsConnected()) return;  // carried by Connect and every join
    Message m(OpCode::SetPlayerProperties);
    m.Set(ParamKey::PlayerProperties, changes);
    SendMessage(m);
}

// Asks the relay and leaves room_ alone; the new values are merged when RoomPropertiesChanged
// comes back.
bool RealtimeClient::SetRoomProperties(const Properties& changes) {
    if (!InRoom()) return false;
    Message m(OpCode::SetRoomProperties);
    m.Set(ParamKey::RoomProperties, changes);
    return SendMessage(m);
}

// Sends the one flag by itself, so the other is not overwritten with a local value that may be out
// of date.
bool RealtimeClient::SetRoomFlag(ParamKey key, bool value) {
    if (!InRoom()) return false;
    Message m(OpCode::SetRoomProperties);
    m.Set(key, value);
    return SendMessage(m);
}

bool RealtimeClient::SetRoomOpen(bool open) {
    return SetRoomFlag(ParamKey::IsOpen, open);
}

bool RealtimeClient::SetRoomVisible(bool visible) {
    return SetRoomFlag(ParamKey::IsVisible, visible);
}

// ---------------------------------------------------------------- events, views, calls

bool RealtimeClient::RaiseEvent(std::uint8_t code, const Value& content, const RaiseEventOptions& options,
                                const SendOptions& send) {
    if (!InRoom() || !transport_) return false;
    const auto data = ValueCodec::Encode(content);
    std::vector<std::int32_t> targets(options.targetActors.begin(), options.targetActors.end());
    // An allowance for the record's fields plus five bytes per target: 100 bytes of data for 3
    // targets count as 123.
    const std::size_t size = data.size() + 8 + 5 * targets.size();
    if (size > maxMessageBytes_) {
        lastSendError_ = fmt::format("RaiseEvent of {0} bytes exceeds the relay's limit of {1} bytes", size,
                                     maxMessageBytes_);
        Log::Error("realtime: {0}; not sent", lastSendError_);
        return false;
    }
    lastSendError_.clear();
    ++messagesSent_;
    // The group is written even when targets are given; the Targeted bit marks that a list is
    // present.
    const std::uint8_t flags = (static_cast<std::uint8_t>(options.receivers) & EventFlags::ReceiversMask) |
                               (send.reliable ? 0 : EventFlags::Unreliable) |
                               (targets.empty() ? 0 : EventFlags::Targeted);
    Out(send.reliable, size).Event(code, flags, targets, data);
    return true;
}

// Returns 0 on failure. An actor number of zero or less stands for the local actor. Ids are not
// handed out again within a room, even after RemoveView.
int RealtimeClient::AllocateViewId(int actorNumber) {
    if (!InRoom()) {
        Log::Error("realtime: view ids are allocated only in a room");
        return 0;
    }
    int actor = actorNumber > 0 ? actorNumber : localActor_;
    int& next = nextViewId_.try_emplace(actor, 1).first->second;
    if (next >= kViewIdsPerActor) {
        Log::Error("realtime: actor {0} has no free view id left", actor);
        return 0;
    }
    // The counter starts at 1 and stays below kViewIdsPerActor, so the ranges of two actors cannot
    // overlap. If that constant were 1000, the first two ids of actor 3 would be 3001 and 3002.
    return actor * kViewIdsPerActor + next++;
}

int RealtimeClient::OwnerOfView(int viewId) const {
    auto it = viewOwners_.find(viewId);
    return it == viewOwners_.end() ? OwnerOf(viewId) : it->second;
}

// viewOwners_ holds the exceptions only: a view back with the owner its id implies needs no entry,
// and OwnerOfView falls back to that. HandleStream drops updates from anyone but this owner, so a
// handover has to be recorded here before the new owner's updates are accepted.
void RealtimeClient::SetViewOwner(int viewId, int actorNumber) {
    if (actorNumber == OwnerOf(viewId))
        viewOwners_.erase(viewId);
    else
        viewOwners_[viewId] = actorNumber;
}

// Creates the view if needed. The same object and type is kept once, otherwise a single call would
// run twice on it.
void RealtimeClient::AddRpcTarget(int viewId, const RpcTarget& target) {
    auto& targets = views_[viewId].targets;
    for (const auto& t : targets) {
        if (t.object == target.object && t.type == target.type) return;
    }
    targets.push_back(target);
}

// Replaces both functions together. With an empty writer nothing is sent for the view, and with an
// empty reader its updates are ignored.
void RealtimeClient::SetObserved(int viewId, StreamWriter writer, StreamReader reader) {
    View& v = views_[viewId];
    v.writer = std::move(writer);
    v.reader = std::move(reader);
}

// Drops the view's targets, writer and reader. An owner set by SetViewOwner is kept until the room
// ends or another is joined.
void RealtimeClient::RemoveView(int viewId) {
    views_.erase(viewId);
}

bool RealtimeClient::RpcValues(int viewId, const std::string& method, ReceiverGroup target,
                               Value::Array args) {
    // No local target is called from here; calls run when RpcData arrives from the relay.
    if (!InRoom()) return false;
    Message m(OpCode::Rpc);
    m.Set(ParamKey::ViewId, static_cast<std::int32_t>(viewId))
        .Set(ParamKey::Method, method)
        .Set(ParamKey::Arguments, std::move(args))
        .Set(ParamKey::Receivers, static_cast<std::uint8_t>(target));
    return SendMessage(m);
}

// Picks the local time of the next stream update. When the relay's phase is known and its rate is
// in use, it aims a little ahead of the relay's tick; otherwise it keeps an even beat of its own.
std::int64_t RealtimeClient::NextStreamTime(std::int64_t now) const {
    const std::int64_t interval = 1000 / sendRate_;
    // Under 4 ms, half the interval would fall below the lower bound of 2 given to clamp further
    // down, which clamp does not allow.
    if (sendPhaseMs_ < 0 || sendRate_ != relaySendRate_ || offline_ || interval < 4) {
        // Counting from the planned time keeps the beat, while a delay of over one interval starts
        // afresh instead of sending a burst. At 50 ms, a slot at 1000 served at 1012 leads to
        // 1050, but served at 1060 it leads to 1110.
        return (now - nextStreamMs_ > interval) ? now + interval : nextStreamMs_ + interval;
    }
    // Leave early enough to arrive before the relay's tick: half a round trip, how late this
    // client's Services have run its writers lately, and a margin for the relay's own poll.
    const std::int64_t lead = std::clamp<std::int64_t>(rttMs_ / 2 + sendLatenessMs_ + 5, 2, interval / 2);
    // The tick what is sent now arrives for (the first one after its way there), and so the
    // next one's: aiming from the tick, not from now, keeps one update per tick while the
    // lead and the clock estimate move.
    const std::int64_t arrives = ServerTimestamp(now) + rttMs_ / 2 + 1;
    // Adding the interval before the second modulo keeps the remainder from going negative when
    // arrives is below the phase. With interval 50, phase 10 and arrival at 1234 it is 24, so the
    // tick caught is 1260.
    const std::int64_t r = ((arrives - sendPhaseMs_) % interval + interval) % interval;
    const std::int64_t caught = r == 0 ? arrives : arrives - r + interval;
    // The target is the tick after the one caught, moved back by the lead and turned from relay
    // time into local time. From 1260 with a lead of 20 and an offset of 200, that is 1310 - 20 -
    // 200 = 1090.
    return caught + interval - lead - clockOffsetMs_;
}

void RealtimeClient::SendStreams(std::int64_t now) {
    if (now < nextStreamMs_) return;
    // Zero means no time was planned, so there is nothing to be late for.
    if (nextStreamMs_ > 0) {
        // Rises at once, falls slowly: an update must not miss the relay's tick.
        const int late = static_cast<int>(std::min<std::int64_t>(now - nextStreamMs_, 1000));
        // From 32 ms, one punctual round brings the value down to 30, while one that is 40 ms late
        // sets it to 40.
        sendLatenessMs_ = late > sendLatenessMs_ ? late : (sendLatenessMs_ * 15 + late) / 16;
    }
    // Must follow the lateness update above, which feeds into the lead.
    nextStreamMs_ = NextStreamTime(now);
    // The ids are collected first and looked up again later because a writer may add or remove
    // views, which would upset a loop over views_ itself.
    std::vector<int> mine;
    for (const auto& [id, v] : views_) {
        if (v.writer && IsMine(id)) mine.push_back(id);
    }
    for (int id : mine) {
        auto it = views_.find(id);
        if (it == views_.end()) continue;
        NetworkStream stream;
        auto writer = it->second.writer;
        writer(stream);
        // A writer that adds nothing sends no update this round.
        if (stream.count() == 0) continue;
        const auto data = ValueCodec::Encode(Value(std::move(stream.written())));
        // 24 bytes are set aside for the record around the data: with a limit of 1000, 976 bytes
        // pass. A view that is too large is skipped and the others still go out.
        if (data.size() + 24 > maxMessageBytes_) {
            lastSendError_ = fmt::format("StreamUpdate of {0} bytes exceeds the relay's limit of {1} bytes",
                                         data.size() + 24, maxMessageBytes_);
            Log::Error("realtime: {0}; not sent", lastSendError_);
            continue;
        }
        ++messagesSent_;
        // Sent unreliably, since a later update replaces a lost one. The time is given on the
        // relay's clock so that receivers can compare it with their own estimate.
        Out(false, data.size()).Update(static_cast<std::int32_t>(id), ServerTimestamp(now), data);
    }
}

}  // namespace kestrel
