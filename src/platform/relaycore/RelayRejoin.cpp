// Rejoining: a member whose connection goes without a goodbye keeps its place (actor
// number, properties) for the rejoin window. The others are told it is away; a master that
// goes away hands the master role on at once, to the lowest member still connected. A new
// connection that brings the member's ticket (room, actor, secret token) takes the place
// back, gets the room's description as on a join and a fresh ticket, and the others are
// told it returned. When the window passes the member leaves as any other does.
#include "platform/base/Log.h"
#include "platform/relaycore/RelayCore.h"

#include <sodium.h>

namespace kestrel::relay {

namespace {

constexpr std::size_t kTokenBytes = 16;

bool SameToken(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    return a.size() == kTokenBytes && b.size() == kTokenBytes &&
           sodium_memcmp(a.data(), b.data(), kTokenBytes) == 0;
}

}  // namespace

void RelayCore::SendRejoinTicket(Peer& peer, const Room& room) {
    if (config_.rejoinWindowMs <= 0) return;
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    peer.rejoinToken.assign(kTokenBytes, 0);
    randombytes_buf(peer.rejoinToken.data(), kTokenBytes);
    Message ticket(OpCode::RejoinTicket);
    ticket.Set(ParamKey::RoomName, room.name)
        .Set(ParamKey::ActorNumber, static_cast<std::int32_t>(peer.actor))
        .Set(ParamKey::RejoinToken, Value::ByteArray(peer.rejoinToken))
        .Set(ParamKey::RejoinWindowMs,
             static_cast<std::int32_t>(std::min<std::int64_t>(config_.rejoinWindowMs, INT32_MAX)));
    SendTo(peer.id, ticket);
}

bool RelayCore::ParkMember(Peer& peer, std::int64_t now) {
    if (config_.rejoinWindowMs <= 0 || peer.roomKey.empty() || peer.rejoinToken.empty()) return false;
    auto it = rooms_.find(peer.roomKey);
    if (it == rooms_.end()) return false;
    Room& room = it->second;
    const int actor = peer.actor;
    room.actors.erase(actor);
    AwayMember& kept = room.away[actor];
    kept.token = std::move(peer.rejoinToken);
    kept.properties = peer.properties;
    kept.untilMs = now + config_.rejoinWindowMs;
    ++awayCount_;
    stats_.away = awayCount_;
    peer.roomKey.clear();
    peer.actor = 0;
    peer.rejoinToken.clear();
    Log::Info("relay: actor {0} of room '{1}' is away, its place is kept for {2} ms", actor, room.name,
              config_.rejoinWindowMs);
    auto others = RoomPeers(room);
    Message away(OpCode::PlayerAway);
    away.Set(ParamKey::ActorNumber, static_cast<std::int32_t>(actor));
    Send(others, away);
    if (room.masterActor == actor) {
        // The battle cannot wait for the master: the lowest member still here takes over.
        room.masterActor = room.actors.empty() ? 0 : room.actors.begin()->first;
        if (room.masterActor != 0) {
            Message switched(OpCode::MasterChanged);
            switched.Set(ParamKey::MasterClient, static_cast<std::int32_t>(room.masterActor));
            Send(others, switched);
        }
    }
    MarkDirty(room);
    return true;
}

RelayCore::Verdict RelayCore::OnRejoinRoom(Peer& peer, const Message& m) {
    std::string name;
    std::int32_t actor = 0;
    Value::ByteArray token;
    if (!m.Get(ParamKey::RoomName, name) || !m.Get(ParamKey::ActorNumber, actor) ||
        !m.Get(ParamKey::RejoinToken, token))
        return Verdict::Malformed;
    auto refuse = [&](ErrorCode code, const std::string& text) {
        ++stats_.rejoinsRefused;
        SendError(peer, OpCode::RejoinRoom, code, text);
        return Verdict::Ok;
    };
    if (!peer.roomKey.empty()) return refuse(ErrorCode::InvalidOperation, "already in a room");
    const std::string key = RoomKey(peer.appVersion, name);
    auto it = rooms_.find(key);
    if (it == rooms_.end())
        return refuse(ErrorCode::GameDoesNotExist, fmt::format("room '{0}' is gone", name));
    Room& room = it->second;
    // The token proves the place; a hook may still ask who is taking it.
    auto admitted = [&] {
        const std::string refusal = hooks_ ? hooks_->AdmitRejoin(peer.id, room, actor, m) : std::string();
        if (!refusal.empty()) refuse(ErrorCode::NotAuthorized, refusal);
        return refusal.empty();
    };
    auto kept = room.away.find(actor);
    if (kept != room.away.end() && SameToken(kept->second.token, token)) {
        if (!admitted()) return Verdict::Ok;
        Properties properties = std::move(kept->second.properties);
        room.away.erase(kept);
        --awayCount_;
        stats_.away = awayCount_;
        ReturnMember(peer, room, actor, std::move(properties));
        return Verdict::Ok;
    }
    auto active = room.actors.find(actor);
    if (active != room.actors.end()) {
        // The relay has not noticed yet that the old connection is gone: the ticket's holder
        // takes its place over, and the stale connection is let go.
        Peer& old = peers_.at(active->second);
        if (SameToken(old.rejoinToken, token)) {
            if (!admitted()) return Verdict::Ok;
            Properties properties = old.properties;
            room.actors.erase(active);
            old.roomKey.clear();
            old.actor = 0;
            old.rejoinToken.clear();
            Kick(old, "replaced by a new connection of the same member");
            ReturnMember(peer, room, actor, std::move(properties));
            return Verdict::Ok;
        }
    }
    return refuse(ErrorCode::RejoinRefused,
                  fmt::format("no place of actor {0} is kept in room '{1}' for this ticket", actor, name));
}

void RelayCore::ReturnMember(Peer& peer, Room& room, int actor, Properties properties) {
    LeaveLobby(peer);
    ++stats_.rejoins;
    room.actors[actor] = peer.id;
    if (room.masterActor == 0) room.masterActor = actor;
    peer.roomKey = RoomKey(room.appVersion, room.name);
    peer.actor = actor;
    peer.properties = std::move(properties);

    SendRoomJoined(peer.id, room, actor, now_);
    SendRejoinTicket(peer, room);
    Log::Info("relay: actor {0} is back in room '{1}'", actor, room.name);

    Message back(OpCode::PlayerReturned);
    back.Set(ParamKey::ActorNumber, static_cast<std::int32_t>(actor))
        .Set(ParamKey::PlayerProperties, peer.properties);
    Send(RoomPeers(room, peer.id), back);
    MarkDirty(room);
}

void RelayCore::ExpireAway(std::int64_t now) {
    std::vector<std::string> emptied;
    for (auto& [key, room] : rooms_) {
        if (room.away.empty()) continue;
        for (auto it = room.away.begin(); it != room.away.end();) {
            if (it->second.untilMs > now) {
                ++it;
                continue;
            }
            const int actor = it->first;
            it = room.away.erase(it);
            --awayCount_;
            Log::Info("relay: actor {0} of room '{1}' did not come back in time and has left", actor,
                      room.name);
            Message left(OpCode::PlayerLeft);
            left.Set(ParamKey::ActorNumber, static_cast<std::int32_t>(actor));
            Send(RoomPeers(room), left);
            MarkDirty(room);
        }
        if (room.actors.empty() && room.away.empty()) emptied.push_back(key);
    }
    stats_.away = awayCount_;
    for (const auto& key : emptied) DeleteRoom(rooms_.find(key));
}

void RelayCore::AppendAwayPlayers(const Room& room, Value::Array& players) const {
    for (const auto& [a, kept] : room.away) {
        players.push_back(
            Value(Value::Array{Value(static_cast<std::int32_t>(a)), Value(kept.properties), Value(true)}));
    }
}

void RelayCore::DeleteRoom(std::map<std::string, Room>::iterator it) {
    if (it == rooms_.end()) return;
    if (hooks_) hooks_->OnRoomClosed(it->second);
    Room& room = it->second;
    MarkDirty(room);
    awayCount_ -= room.away.size();
    stats_.away = awayCount_;
    auto lobby = lobbies_.find(room.lobbyKey);
    if (lobby != lobbies_.end()) lobby->second.rooms.erase(it->first);
    const std::string version = room.appVersion, name = room.name;
    rooms_.erase(it);
    stats_.rooms = rooms_.size();
    if (directory_) {
        directory_->Unpublish(RoomKey(version, name));
        directory_->Release(version, name);
    }
}

}  // namespace kestrel::relay
