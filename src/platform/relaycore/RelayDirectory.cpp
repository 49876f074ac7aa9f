// The core's side of a room directory shared by several relay processes: room requests that
// wait for the directory's answer, and what each answer means for the peer that asked.
#include "platform/base/Log.h"
#include "platform/relaycore/RelayCore.h"

#include <algorithm>

namespace kestrel::relay {

namespace {
// Made-up room names tried before a create gives up (each one taken by another process).
constexpr int kMaxMadeUpNames = 8;
}  // namespace

// Stores the create request under the asking peer and sends the question; the peer hears nothing
// until OnDirectoryAnswer picks the request up again. There is one slot per peer, so a second
// request replaces the first, and the late answer to the first is then told apart by its kind or
// name.
void RelayCore::ClaimFirst(Peer& peer, OpCode op, NewRoom wanted) {
    PendingRoom& wait = pending_[peer.id];
    wait.kind = DirectoryAnswer::Kind::Claim;
    wait.op = op;
    wait.wanted = std::move(wanted);
    // The name is read from the stored request because `wanted` has been moved from.
    directory_->Claim(peer.id, peer.appVersion, wait.wanted.name);
}

// Built by hand because the reply carries the address and the room name as parameters of their
// own. It counts under both errorsSent and redirects, so the two must not be added up.
void RelayCore::SendRedirect(Peer& peer, OpCode op, const std::string& name, const std::string& address) {
    ++stats_.errorsSent;
    ++stats_.redirects;
    Message e(OpCode::Error);
    e.Set(ParamKey::RequestOp, static_cast<std::uint8_t>(op))
        .Set(ParamKey::ErrorCode, static_cast<std::int32_t>(ErrorCode::RoomElsewhere))
        .Set(ParamKey::ErrorMessage, fmt::format("room '{0}' is served by the relay at {1}", name, address))
        .Set(ParamKey::RelayAddress, address)
        .Set(ParamKey::RoomName, name);
    SendTo(peer.id, e);
}

// Pairs an answer with the request that waits for it and finishes that request: a claim ends in
// MakeRoom or an error, a locate in a join, a redirect or an error.
void RelayCore::OnDirectoryAnswer(const DirectoryAnswer& a, std::int64_t now) {
    now_ = now;
    const std::string key = RoomKey(a.appVersion, a.name);
    auto wait = pending_.find(a.peer);
    auto asker = peers_.find(a.peer);
    // The two end() tests come first because the later ones dereference the iterators. If a peer
    // asked for room A and then for B, the answer about A finds "B" stored, ends here and leaves
    // the request for B waiting.
    if (wait == pending_.end() || asker == peers_.end() || wait->second.kind != a.kind ||
        wait->second.wanted.name != a.name || asker->second.appVersion != a.appVersion) {
        // Nobody waits for it any more (the peer left): a name claimed for nothing is given back.
        if (a.kind == DirectoryAnswer::Kind::Claim && a.outcome == DirectoryOutcome::Held &&
            !rooms_.count(key) && directory_)
            directory_->Release(a.appVersion, a.name);
        return;
    }
    // Taken out before anything acts on it, so that a new request stored for this peer while the
    // answer is handled is not erased along with the old one.
    PendingRoom request = std::move(wait->second);
    pending_.erase(wait);
    Peer& peer = asker->second;
    const auto unavailable = [&] {
        SendError(peer, request.op, ErrorCode::DirectoryUnavailable,
                  "the room directory cannot be reached; try again");
    };

    if (a.kind == DirectoryAnswer::Kind::Claim) {
        switch (a.outcome) {
            case DirectoryOutcome::Held:
                // The request is moved away here, so the lines after it rely on `a` and `key`. A
                // granted name that ends up with no room is released, or it would stay claimed
                // with nothing behind it; if a room by that key exists, the claim is kept.
                if (!MakeRoom(peer, request.op, std::move(request.wanted), true) && !rooms_.count(key) &&
                    directory_)
                    directory_->Release(a.appVersion, a.name);
                break;
            case DirectoryOutcome::Elsewhere:
                // A name the peer chose itself fails at once and is not counted. For made-up names
                // the count goes up before the test, so a count of 6 becomes 7 and tries again,
                // while 7 becomes 8 and gives up.
                if (request.wanted.madeUpName && ++request.wanted.claimAttempts < kMaxMadeUpNames) {
                    request.wanted.name.clear();
                    MakeRoom(peer, request.op, std::move(request.wanted));
                } else {
                    SendError(peer, request.op, ErrorCode::GameIdAlreadyExists,
                              fmt::format("room name '{0}' is in use", a.name));
                }
                break;
            // A claim answered with Missing grants nothing, so it is treated like an unreachable
            // directory and no room is made.
            case DirectoryOutcome::Missing:
            case DirectoryOutcome::Unavailable:
                unavailable();
                break;
        }
        FlushLobbies();
        return;
    }

    // A join by name: the room may have been made here meanwhile.
    if (auto it = rooms_.find(key); it != rooms_.end()) {
        // The outcome is not looked at here: a room present in this process is joined even when
        // the directory said Elsewhere or could not be reached.
        JoinExisting(peer, it->second);
    } else {
        switch (a.outcome) {
            case DirectoryOutcome::Elsewhere:
                SendRedirect(peer, OpCode::JoinRoom, a.name, a.address);
                break;
            case DirectoryOutcome::Held:  // ours by the directory, but closed since
            case DirectoryOutcome::Missing:
                SendError(peer, OpCode::JoinRoom, ErrorCode::GameDoesNotExist,
                          fmt::format("room '{0}' does not exist", a.name));
                break;
            case DirectoryOutcome::Unavailable:
                unavailable();
                break;
        }
    }
    FlushLobbies();
}

// Needs directory_ to be set, as it is used without a test.
void RelayCore::PublishRoom(const Room& room) {
    ListedRoom listed;
    listed.key = RoomKey(room.appVersion, room.name);
    listed.lobbyKey = room.lobbyKey;
    listed.name = room.name;
    // Kept places count as players, in line with Room::full(): 3 connected and 1 away in a room
    // for 4 are listed as 4, and PickRemote passes the room over.
    listed.players = static_cast<int>(room.actors.size() + room.away.size());
    listed.maxPlayers = room.maxPlayers;
    listed.isOpen = room.isOpen;
    listed.isVisible = room.isVisible;
    listed.lobbyView = room.LobbyView();
    directory_->Publish(listed);
}

// The values carry no names, so their order is part of the format.
Value RelayCore::ListedEntry(const ListedRoom& r) {
    return Value(Value::Array{Value(r.name), Value(static_cast<std::int32_t>(r.players)),
                              Value(static_cast<std::int32_t>(r.maxPlayers)), Value(r.isOpen),
                              Value(r.lobbyView), Value(false)});
}

// Takes the complete list, not a set of changes: a listing absent from `rooms` is dropped.
void RelayCore::SetRemoteRooms(std::vector<ListedRoom> rooms, std::int64_t now) {
    now_ = now;
    std::map<std::string, ListedRoom> fresh;
    for (auto& r : rooms) {
        if (rooms_.count(r.key)) continue;  // a stale listing of a room that is here now
        // Copied before `r` is moved, since the move may empty r.key. If a key comes twice,
        // emplace keeps the first listing.
        std::string key = r.key;
        fresh.emplace(std::move(key), std::move(r));
    }
    // Lobbies hear of every listing that came, went or changed.
    auto touch = [&](const ListedRoom& r) {
        auto lobby = lobbies_.find(r.lobbyKey);
        if (lobby != lobbies_.end()) lobby->second.dirtyRooms.insert(r.name);
    };
    for (const auto& [key, old] : remoteRooms_) {
        auto it = fresh.find(key);
        // A different address alone does not count as a change; ListedEntry does not show it.
        if (it == fresh.end() || it->second.lobbyKey != old.lobbyKey || it->second.players != old.players ||
            it->second.maxPlayers != old.maxPlayers || it->second.isOpen != old.isOpen ||
            it->second.isVisible != old.isVisible || !(it->second.lobbyView == old.lobbyView))
            touch(old);
    }
    for (const auto& [key, r] : fresh)
        if (!remoteRooms_.count(key)) touch(r);
    // Replaced after both loops, which still need the old listings to compare with.
    remoteRooms_ = std::move(fresh);
    FlushLobbies();
}

// Returns null if nothing fits. The pointer leads into remoteRooms_ and must not be kept past the
// next SetRemoteRooms. An expectedMax of 0 or less accepts rooms of any size.
const ListedRoom* RelayCore::PickRemote(const std::string& lobbyKey, std::int32_t expectedMax,
                                        const Filter& filter, MatchmakingMode mode) {
    std::vector<const ListedRoom*> candidates;
    for (const auto& [key, r] : remoteRooms_) {
        if (r.lobbyKey != lobbyKey || !r.isOpen || !r.isVisible || r.players >= r.maxPlayers) continue;
        if (expectedMax > 0 && r.maxPlayers != expectedMax) continue;
        if (!filter.Matches(r.lobbyView)) continue;
        candidates.push_back(&r);
    }
    if (candidates.empty()) return nullptr;
    switch (mode) {
        case MatchmakingMode::FillRoom:
            // Compares head counts, not shares: 5 of 8 wins over 3 of 4. On a tie max_element
            // keeps the earlier one, which is the lower key.
            return *std::max_element(
                candidates.begin(), candidates.end(),
                [](const ListedRoom* a, const ListedRoom* b) { return a->players < b->players; });
        case MatchmakingMode::SerialMatching:
            return candidates.front();  // no age is shared between relays: by name
        case MatchmakingMode::RandomMatching:
            break;
    }
    // Both ends of the distribution are inclusive, hence the -1; the early return for an empty
    // list keeps it from wrapping around.
    return candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(rng_)];
}

}  // namespace kestrel::relay
