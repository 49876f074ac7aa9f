/*
 * Shares room ownership and room listings between relays through Redis. Callers on other threads
 * just queue requests and listing changes under mutex_ and later collect answers and remote rooms;
 * one worker thread does the Redis work in between. A claim is a key with an expiry that names its
 * holder, and Heartbeat keeps extending the claims in owned_, so those of a relay that dies lapse
 * by themselves. Listings sit in one hash per node, next to a node key that shows the node is
 * alive. Start must succeed before queued work is carried out.
 */
#include "server/relay/RoomDirectory.h"

#include "platform/base/Log.h"
#include "platform/net/ValueCodec.h"
#include "server/relay/RespClient.h"

#include <chrono>
#include <random>

#include <unistd.h>

namespace kestrel::relay {

namespace {

// Extends a claim that is this process's; takes it again when it has expired (Redis lost it
// or was restarted); 0 when another process holds it now.
constexpr const char* kRefresh =
    "local v = redis.call('GET', KEYS[1]) "
    "if v == ARGV[1] then return redis.call('PEXPIRE', KEYS[1], ARGV[2]) end "
    "if not v then redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1 end "
    "return 0";
// Deletes a claim only while it is this process's.
constexpr const char* kRelease =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

// Replaces a claim while it still has the value read before.
constexpr const char* kReplace =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('SET', KEYS[1], ARGV[2], 'PX', ARGV[3]) "
    "return 1 end return 0";

// Steady time does not jump when the system clock is set, so heartbeats and retry delays keep
// their spacing. The values are good for differences, not as dates.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives 16 hex digits, so the result passes the check for spaces in Start. Mixing in the process
// id keeps two processes apart even if their random device returned the same numbers.
std::string MakeNodeId() {
    std::random_device rd;
    std::mt19937_64 rng((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                        static_cast<std::uint64_t>(::getpid()));
    return fmt::format("{0:016x}", rng());
}

}  // namespace

bool RoomDirectory::ParseAddress(const std::string& url, std::string& host, std::uint16_t& port,
                                 std::string& error) {
    std::string rest = url;
    const std::string scheme = "redis://";
    if (rest.rfind(scheme, 0) == 0) rest = rest.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) {
        error = "expected redis://HOST:PORT, got \"" + url + "\"";
        return false;
    }
    const std::string portText = rest.substr(colon + 1);
    // The order matters: stoi throws on text without digits and on numbers too large for an int,
    // and the first two tests keep both away from it. "99999" gets through them and is then
    // refused by the range.
    if (portText.find_first_not_of("0123456789") != std::string::npos || portText.size() > 5 ||
        std::stoi(portText) < 1 || std::stoi(portText) > 65535) {
        error = "bad port in \"" + url + "\"";
        return false;
    }
    host = rest.substr(0, colon);
    // An IPv6 address is bracketed to set its colons apart from the port's; the resolver wants it
    // without the brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    port = static_cast<std::uint16_t>(std::stoi(portText));
    return true;
}

// The length in front of the version keeps keys distinct when the parts contain colons: version
// "a:b" with room "c" gives "3:a:b:c", while "a" with "b:c" gives "1:a:b:c".
std::string RoomDirectory::RoomKey(const std::string& prefix, const std::string& appVersion,
                                   const std::string& name) {
    return fmt::format("{0}room:{1}:{2}:{3}", prefix, appVersion.size(), appVersion, name);
}

RoomDirectory::RoomDirectory() : redis_(std::make_unique<RespClient>()) {}

RoomDirectory::~RoomDirectory() {
    Stop();
}

// Connects and pings on the caller's thread, so a wrong address is reported here and not later in
// the log. Once the worker runs, redis_ belongs to it alone until Stop has joined the thread.
bool RoomDirectory::Start(const Options& options, std::string& error) {
    options_ = options;
    if (options_.node.empty()) options_.node = MakeNodeId();
    // A claim's value is split at its first space into node id and address, so a space in the id
    // would shift part of it into the address.
    if (options_.node.find(' ') != std::string::npos) {
        error = "a directory node id has no spaces";
        return false;
    }
    if (options_.advertise.empty()) {
        error = "the directory needs the address clients reach this relay at";
        return false;
    }
    options_.ttlMs = std::max(options_.ttlMs, 100);
    // A third of the lifetime leaves room for a missed beat before claims expire: with 9000 ms a
    // beat comes about every 3000 ms.
    if (options_.heartbeatMs <= 0) options_.heartbeatMs = std::max(options_.ttlMs / 3, 30);
    if (!redis_->Connect(options_.host, options_.port, options_.timeoutMs, error)) return false;
    auto pong = redis_->Command({"PING"});
    if (!pong || pong->IsError()) {
        error = "redis at " + options_.host + ":" + std::to_string(options_.port) +
                " did not answer: " + (pong ? pong->text : redis_->lastError());
        return false;
    }
    stop_ = false;
    // Counts as the first beat, so heartbeatAgeMs starts near zero rather than at the age of the
    // clock.
    lastHeartbeatMs_ = SteadyMs();
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Does nothing when no thread is running, so the destructor may call it after an explicit Stop.
// The worker finishes its queued requests first; with releaseRooms it also gives up its claims,
// otherwise they stay until they expire.
void RoomDirectory::Stop(bool releaseRooms) {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return;
        // Set under the mutex so that the worker cannot check its wait condition, miss the change
        // and then sleep through the notification.
        stop_ = true;
        releaseOnStop_ = releaseRooms;
    }
    wake_.notify_all();
    // The mutex must be free here, because the worker takes it again before it ends. Closing the
    // connection waits for the join, as the worker may still be using it.
    thread_.join();
    redis_->Close();
}

void RoomDirectory::Post(Request r) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(r));
    }
    wake_.notify_one();
}

void RoomDirectory::Claim(PeerId peer, const std::string& appVersion, const std::string& name) {
    Post({Request::Kind::Claim, peer, appVersion, name});
}

void RoomDirectory::Locate(PeerId peer, const std::string& appVersion, const std::string& name) {
    Post({Request::Kind::Locate, peer, appVersion, name});
}

void RoomDirectory::Release(const std::string& appVersion, const std::string& name) {
    // Releases get no answer, so the peer is a placeholder.
    Post({Request::Kind::Release, 0, appVersion, name});
}

void RoomDirectory::Publish(const ListedRoom& room) {
    {
        std::lock_guard lock(mutex_);
        // A newer state of the same room replaces one not yet written, so several changes in a
        // short time cost one write.
        publish_[room.key] = room;
    }
    wake_.notify_one();
}

void RoomDirectory::Unpublish(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        // An empty entry is an order to delete. Merely erasing the key here would drop the pending
        // change and leave the old listing in Redis.
        publish_[key] = std::nullopt;
    }
    wake_.notify_one();
}

// False means nothing new since the last call, and out is left as it was. When it returns true,
// out holds the complete list, not just the changes.
bool RoomDirectory::TakeRemoteRooms(std::vector<ListedRoom>& out) {
    std::lock_guard lock(mutex_);
    if (!remoteFresh_) return false;
    remoteFresh_ = false;
    out = remote_;
    return true;
}

std::vector<DirectoryAnswer> RoomDirectory::TakeAnswers() {
    std::vector<DirectoryAnswer> out;
    std::lock_guard lock(mutex_);
    out.swap(answers_);
    return out;
}

// Attempts start at least 500 ms apart: after one at 10000, calls before 10500 fail at once. This
// keeps a queue of requests from trying to connect for each of them while Redis is down.
bool RoomDirectory::EnsureConnected() {
    if (redis_->connected()) return true;
    const std::int64_t now = SteadyMs();
    if (now < nextConnectMs_) return false;
    nextConnectMs_ = now + 500;
    std::string error;
    if (!redis_->Connect(options_.host, options_.port, options_.timeoutMs, error)) {
        Log::Warning("relay directory: {0}", error);
        return false;
    }
    Log::Info("relay directory: connected to redis at {0}:{1}", options_.host, options_.port);
    return true;
}

// Carries out one request on the worker thread. The answer repeats peer, version and name so that
// the caller can match it to what was asked.
DirectoryAnswer RoomDirectory::Handle(const Request& r) {
    DirectoryAnswer a;
    a.kind = r.kind == Request::Kind::Claim ? DirectoryAnswer::Kind::Claim : DirectoryAnswer::Kind::Locate;
    a.peer = r.peer;
    a.appVersion = r.appVersion;
    a.name = r.name;
    // Assumed from the start, so a path that breaks off on a Redis failure reports it without
    // further work.
    a.outcome = DirectoryOutcome::Unavailable;
    if (!EnsureConnected()) {
        if (r.kind != Request::Kind::Release) ++redisErrors_;
        return a;
    }
    const std::string key = RoomKey(options_.prefix, r.appVersion, r.name);
    const std::string mine = ClaimValue();
    // The holder named by a claim's value; Missing when there is none.
    // A claim naming this relay's own address under another node id is an earlier run's (no
    // other process can serve at that address): it counts as no claim, and a claim replaces it.
    bool stale = false;
    // For "n1 relay-a" the address is "relay-a": if this relay advertises that address under
    // another id, the claim is stale; if not, the room is Elsewhere and the address goes into the
    // answer. A value without a space yields an empty address.
    auto holder = [&](const RespReply& v) {
        stale = false;
        a.address.clear();
        if (v.IsNil()) {
            a.outcome = DirectoryOutcome::Missing;
        } else if (v.text == mine) {
            a.outcome = DirectoryOutcome::Held;
        } else {
            const auto space = v.text.find(' ');
            const std::string address = space == std::string::npos ? std::string() : v.text.substr(space + 1);
            stale = address == options_.advertise;
            a.outcome = stale ? DirectoryOutcome::Missing : DirectoryOutcome::Elsewhere;
            if (!stale) a.address = address;
        }
    };
    switch (r.kind) {
        case Request::Kind::Claim:
            // Between a refused SET and the GET the claim may expire: then try again.
            for (int round = 0; round < 3; ++round) {
                // With NX Redis sets the key just when it does not exist: it answers with a status
                // when it did and nil when the key was taken. Testing first and setting afterwards
                // would let two relays claim the same room.
                auto set = redis_->Command({"SET", key, mine, "NX", "PX", std::to_string(options_.ttlMs)});
                if (!set || set->IsError()) break;
                if (set->type == RespReply::Type::Status) {
                    a.outcome = DirectoryOutcome::Held;
                    break;
                }
                auto get = redis_->Command({"GET", key});
                if (!get || get->IsError()) break;
                holder(*get);
                if (stale) {
                    // Passes the value just read, so the swap fails if another relay changed the
                    // claim in the meantime; the next round then looks again.
                    auto swapped = redis_->Command(
                        {"EVAL", kReplace, "1", key, get->text, mine, std::to_string(options_.ttlMs)});
                    if (swapped && swapped->type == RespReply::Type::Integer && swapped->integer == 1) {
                        a.outcome = DirectoryOutcome::Held;
                        break;
                    }
                } else if (a.outcome != DirectoryOutcome::Missing) {
                    break;
                }
                // A claim must not end as Missing, so if the last round gets this far the caller
                // is told Unavailable.
                a.outcome = DirectoryOutcome::Unavailable;
            }
            if (a.outcome == DirectoryOutcome::Held) {
                // Membership here is what makes Heartbeat extend the claim; without it the key
                // would expire while the room is still open.
                owned_.insert(key);
                held_ = owned_.size();
            }
            break;
        case Request::Kind::Locate: {
            auto get = redis_->Command({"GET", key});
            // A failed read skips this, and the answer stays Unavailable rather than claiming that
            // the room does not exist.
            if (get && !get->IsError()) holder(*get);
            break;
        }
        case Request::Kind::Release: {
            // Forgotten before the script runs, so later heartbeats stop extending the claim;
            // should the command fail, the key runs out by itself.
            owned_.erase(key);
            held_ = owned_.size();
            redis_->Command({"EVAL", kRelease, "1", key, mine});
            break;
        }
    }
    if (a.outcome == DirectoryOutcome::Unavailable && !redis_->lastError().empty())
        Log::Warning("relay directory: {0}", redis_->lastError());
    if (r.kind != Request::Kind::Release && a.outcome == DirectoryOutcome::Unavailable) ++redisErrors_;
    if (r.kind == Request::Kind::Claim && a.outcome == DirectoryOutcome::Held) ++claimsGranted_;
    if (r.kind == Request::Kind::Claim && a.outcome == DirectoryOutcome::Elsewhere) ++claimsElsewhere_;
    if (r.kind == Request::Kind::Locate) ++locates_;
    return a;
}

std::int64_t RoomDirectory::heartbeatAgeMs() const {
    return SteadyMs() - lastHeartbeatMs_.load();
}

// Extends all claims, the node key and the listing hash in one pipeline, then fetches the other
// relays' rooms. When Redis cannot be reached it returns before the time stamp, so heartbeatAgeMs
// keeps growing and shows the outage.
void RoomDirectory::Heartbeat() {
    if (!EnsureConnected()) {
        ++redisErrors_;
        return;
    }
    std::vector<std::vector<std::string>> commands;
    // A fixed copy of the keys: reply i belongs to keys[i], and entries can be erased from owned_
    // below without upsetting that match.
    std::vector<std::string> keys(owned_.begin(), owned_.end());
    commands.reserve(keys.size());
    const std::string mine = ClaimValue(), ttl = std::to_string(options_.ttlMs);
    for (const auto& key : keys) commands.push_back({"EVAL", kRefresh, "1", key, mine, ttl});
    // This process is alive, and its listings with it.
    commands.push_back({"SET", options_.prefix + "node:" + options_.node, options_.advertise, "PX", ttl});
    commands.push_back({"PEXPIRE", options_.prefix + "rooms:" + options_.node, ttl});
    {
        auto replies = redis_->Pipeline(commands);
        if (!replies) {
            Log::Warning("relay directory: heartbeat failed: {0}", redis_->lastError());
            ++redisErrors_;
            return;
        }
        // The last reply belongs to the PEXPIRE of the listing hash, which gives 0 when the key is
        // missing. With no listings that is normal, since Redis does not keep empty hashes.
        // WriteListings acts on the flag in the worker's next pass.
        if (replies->back().type == RespReply::Type::Integer && replies->back().integer == 0 &&
            !listings_.empty())
            rewriteListings_ = true;  // the hash expired (Redis was away): write it again
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const RespReply& r = (*replies)[i];
            // 0 is the script's sign that another holder is in place. An error reply is no such
            // proof, so the key stays in owned_ and is tried again at the next beat.
            if (r.type == RespReply::Type::Integer && r.integer == 0) {
                Log::Warning("relay directory: another relay took room key {0} while this one held it",
                             keys[i]);
                owned_.erase(keys[i]);
            }
        }
        held_ = owned_.size();
    }
    lastHeartbeatMs_ = SteadyMs();
    ReadListings();
    ++heartbeats_;
}

namespace {
// The eight values have no names, so DecodeListing must agree on order, types and count. The
// room's key is left out because it is the field name in the hash.
std::string EncodeListing(const ListedRoom& r, const std::string& address) {
    const Value v(Value::Array{Value(r.lobbyKey), Value(r.name), Value(static_cast<std::int32_t>(r.players)),
                               Value(static_cast<std::int32_t>(r.maxPlayers)), Value(r.isOpen),
                               Value(r.isVisible), Value(r.lobbyView), Value(address)});
    const auto bytes = ValueCodec::Encode(v);
    return std::string(bytes.begin(), bytes.end());
}

// Checks every element's type before touching out. A listing in another layout is refused as a
// whole, and ReadListings then skips just that room.
bool DecodeListing(const std::string& key, const std::string& text, ListedRoom& out) {
    auto v = ValueCodec::Decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    const Value::Array* a = v ? v->Get<Value::Array>() : nullptr;
    if (!a || a->size() != 8) return false;
    const auto* lobbyKey = (*a)[0].Get<std::string>();
    const auto* name = (*a)[1].Get<std::string>();
    const auto* players = (*a)[2].Get<std::int32_t>();
    const auto* maxPlayers = (*a)[3].Get<std::int32_t>();
    const auto* open = (*a)[4].Get<bool>();
    const auto* visible = (*a)[5].Get<bool>();
    const auto* view = (*a)[6].Get<Properties>();
    const auto* address = (*a)[7].Get<std::string>();
    if (!lobbyKey || !name || !players || !maxPlayers || !open || !visible || !view || !address) return false;
    out = ListedRoom{key, *lobbyKey, *name, *players, *maxPlayers, *open, *visible, *view, *address};
    return true;
}
}  // namespace

// Takes the pending changes under the lock and talks to Redis without it, so Publish and Unpublish
// do not wait on the network.
void RoomDirectory::WriteListings() {
    std::map<std::string, std::optional<ListedRoom>> changes;
    {
        std::lock_guard lock(mutex_);
        changes.swap(publish_);
    }
    // listings_ is brought up to date even when Redis is away; it is the full copy from which the
    // hash can be written again.
    for (auto& [key, room] : changes) {
        if (room)
            listings_[key] = EncodeListing(*room, options_.advertise);
        else
            listings_.erase(key);
    }
    if (changes.empty() && !rewriteListings_) return;
    if (!EnsureConnected()) {
        // The changes have already been taken out of publish_, so without the flag they would not
        // reach Redis once it is back.
        rewriteListings_ = true;
        return;
    }
    const std::string hash = options_.prefix + "rooms:" + options_.node;
    std::vector<std::vector<std::string>> commands;
    if (rewriteListings_) {
        // Deleting first also clears fields for rooms that were unpublished while their removal
        // could not be sent.
        commands.push_back({"DEL", hash});
        for (const auto& [key, text] : listings_) commands.push_back({"HSET", hash, key, text});
    } else {
        for (const auto& [key, room] : changes) {
            auto it = listings_.find(key);
            if (it != listings_.end())
                commands.push_back({"HSET", hash, key, it->second});
            else
                commands.push_back({"HDEL", hash, key});
        }
    }
    // Needed after every write: a hash created by HSET has no expiry and would outlive a relay
    // that died.
    commands.push_back({"PEXPIRE", hash, std::to_string(options_.ttlMs)});
    // Without replies it is unknown how many of the commands took effect, so the next pass
    // rewrites everything instead of guessing.
    rewriteListings_ = !redis_->Pipeline(commands);
}

// Finds the live relays by their node keys and reads the hash of each. A failed scan or read
// returns early and leaves the previous remote list in place, rather than replacing it with a
// partial one.
void RoomDirectory::ReadListings() {
    const std::string nodePrefix = options_.prefix + "node:";
    std::vector<std::string> nodes;
    std::string cursor = "0";
    // SCAN works in pages and is finished when the cursor comes back as "0"; a page may be empty
    // before that, so an empty one does not end the loop.
    do {
        auto page = redis_->Command({"SCAN", cursor, "MATCH", nodePrefix + "*", "COUNT", "200"});
        if (!page || page->type != RespReply::Type::Array || page->elements.size() != 2) return;
        cursor = page->elements[0].text;
        for (const auto& k : page->elements[1].elements) {
            std::string node = k.text.substr(nodePrefix.size());
            if (node != options_.node) nodes.push_back(std::move(node));
        }
    } while (cursor != "0");
    std::vector<std::vector<std::string>> commands;
    for (const auto& node : nodes) commands.push_back({"HGETALL", options_.prefix + "rooms:" + node});
    std::vector<ListedRoom> rooms;
    if (!commands.empty()) {
        auto replies = redis_->Pipeline(commands);
        if (!replies) return;
        for (const auto& r : *replies) {
            if (r.type != RespReply::Type::Array) continue;
            // HGETALL returns fields and values in turn: k1, v1, k2, v2 gives two rooms. A hash
            // that has expired comes back as an empty array and adds none.
            for (std::size_t i = 0; i + 1 < r.elements.size(); i += 2) {
                ListedRoom room;
                if (DecodeListing(r.elements[i].text, r.elements[i + 1].text, room))
                    rooms.push_back(std::move(room));
            }
        }
    }
    std::lock_guard lock(mutex_);
    remote_ = std::move(rooms);
    remoteFresh_ = true;
}

// Does not try to reconnect, so that stopping is not held up; without a connection the keys are
// left to expire. The script compares the holder, so a room that another relay has since taken
// keeps its claim.
void RoomDirectory::ReleaseAll() {
    if (!redis_->connected()) return;
    std::vector<std::vector<std::string>> commands;
    const std::string mine = ClaimValue();
    commands.push_back(
        {"DEL", options_.prefix + "rooms:" + options_.node, options_.prefix + "node:" + options_.node});
    for (const auto& key : owned_) commands.push_back({"EVAL", kRelease, "1", key, mine});
    redis_->Pipeline(commands);
    owned_.clear();
    held_ = 0;
}

// The worker's loop: take the queued requests, answer them, write listing changes, then beat if it
// is time. The first beat is due one interval after the start.
void RoomDirectory::Run() {
    std::int64_t nextBeat = SteadyMs() + options_.heartbeatMs;
    for (;;) {
        std::deque<Request> batch;
        bool stopping = false, release = false;
        {
            std::unique_lock lock(mutex_);
            // Clamped at zero for a beat that is already overdue, in which case the wait ends at
            // once.
            const auto wait = std::chrono::milliseconds(std::max<std::int64_t>(0, nextBeat - SteadyMs()));
            wake_.wait_for(lock, wait, [&] { return stop_ || !requests_.empty(); });
            // Taking the whole queue lets the Redis calls below run without the mutex, so callers
            // can go on posting meanwhile.
            batch.swap(requests_);
            stopping = stop_;
            release = releaseOnStop_;
        }
        std::vector<DirectoryAnswer> done;
        // Requests run in the order they were posted, which matters for a claim followed by a
        // release of the same room. This happens while stopping too, so ReleaseAll sees the final
        // set of claims.
        for (const auto& r : batch) {
            DirectoryAnswer a = Handle(r);
            if (r.kind != Request::Kind::Release) done.push_back(std::move(a));
        }
        if (!done.empty()) {
            std::lock_guard lock(mutex_);
            for (auto& a : done) answers_.push_back(std::move(a));
        }
        // Comes before the beat, so a hash due to be written exists by the time Heartbeat extends
        // it.
        WriteListings();
        if (stopping) {
            if (release) ReleaseAll();
            return;
        }
        if (SteadyMs() >= nextBeat) {
            Heartbeat();
            // Counted from the end of the beat, so a slow one delays the next instead of letting
            // several pile up.
            nextBeat = SteadyMs() + options_.heartbeatMs;
        }
    }
}

}  // namespace kestrel::relay
