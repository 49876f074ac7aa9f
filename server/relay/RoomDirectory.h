#pragma once
// The room directory several relay processes share, kept in Redis. Each process has a node
// id and the address its clients reach it at. A room name is claimed with SET NX, so one
// process at a time holds it; the claim names the holder and its address, and it expires
// unless the holder refreshes it, which a heartbeat does for every room the process holds.
// A process that dies stops refreshing: its rooms leave the directory within the expiry.
//
// Redis is only ever talked to from the directory's own thread. The relay's loop posts its
// questions (RoomDirectoryLink) without waiting, and collects the answers with
// TakeAnswers. While Redis cannot be reached, claims and look-ups are answered Unavailable
// and the connection is retried; claims not refreshed meanwhile simply expire.
//
// Listings: each process also keeps its rooms' lobby entries in a hash of its own and a key
// saying it is alive, both expiring like the claims; the heartbeat writes what changed and
// reads the other living processes' listings, which the relay collects with TakeRemoteRooms.
//
// Keys: <prefix>room:<length of version>:<version>:<name> -> "<node> <address>";
// <prefix>node:<node> -> address; <prefix>rooms:<node> -> hash of room key -> encoded entry.
#include "platform/relaycore/RoomDirectoryLink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::relay {

class RespClient;

class RoomDirectory : public RoomDirectoryLink {
public:
    struct Options {
        std::string host = "127.0.0.1";
        std::uint16_t port = 6379;
        std::string node;       // unique id of this process; empty: made up at Start
        std::string advertise;  // HOST:PORT this process's clients connect to
        std::string prefix = "kestrel:";
        int ttlMs = 5000;      // a claim not refreshed for this long is gone
        int heartbeatMs = 0;   // between refreshes; 0: a third of ttlMs
        int timeoutMs = 1000;  // one round trip to Redis
    };

    // "redis://HOST:PORT" (or "HOST:PORT"); false with `error` set when it is neither.
    static bool ParseAddress(const std::string& url, std::string& host, std::uint16_t& port,
                             std::string& error);
    static std::string RoomKey(const std::string& prefix, const std::string& appVersion,
                               const std::string& name);

    RoomDirectory();
    ~RoomDirectory() override;
    RoomDirectory(const RoomDirectory&) = delete;
    RoomDirectory& operator=(const RoomDirectory&) = delete;

    // Connects to Redis (false with `error` set when it cannot) and starts the thread.
    bool Start(const Options& options, std::string& error);
    // Stops the thread; `releaseRooms`: first gives back every room name this process holds
    // (a clean stop). Without it the claims are left to expire, as a killed process's are.
    void Stop(bool releaseRooms = true);

    // Answers that arrived since the last call, in the order the questions were asked.
    std::vector<DirectoryAnswer> TakeAnswers();
    // The other processes' listed rooms, when the heartbeat read a new view since the last call.
    bool TakeRemoteRooms(std::vector<ListedRoom>& out);

    void Claim(PeerId peer, const std::string& appVersion, const std::string& name) override;
    void Locate(PeerId peer, const std::string& appVersion, const std::string& name) override;
    void Release(const std::string& appVersion, const std::string& name) override;
    void Publish(const ListedRoom& room) override;
    void Unpublish(const std::string& key) override;

    const std::string& node() const { return options_.node; }
    const std::string& advertise() const { return options_.advertise; }
    // Heartbeats that refreshed this process's claims (for tests and metrics).
    std::uint64_t heartbeats() const { return heartbeats_.load(); }
    std::size_t heldRooms() const { return held_.load(); }
    // Room names claimed for this process, and claims refused because another one holds the name.
    std::uint64_t claimsGranted() const { return claimsGranted_.load(); }
    std::uint64_t claimsElsewhere() const { return claimsElsewhere_.load(); }
    // Questions about rooms held elsewhere (joins by name of rooms not here).
    std::uint64_t locates() const { return locates_.load(); }
    // Requests and heartbeats that failed because Redis could not be reached or refused.
    std::uint64_t redisErrors() const { return redisErrors_.load(); }
    // Milliseconds since the last heartbeat that refreshed this process's claims (since the
    // start when there was none yet).
    std::int64_t heartbeatAgeMs() const;

private:
    struct Request {
        enum class Kind { Claim, Locate, Release };
        Kind kind = Kind::Claim;
        PeerId peer = 0;
        std::string appVersion, name;
    };

    void Run();
    bool EnsureConnected();
    DirectoryAnswer Handle(const Request& r);
    void Heartbeat();
    void ReleaseAll();
    void WriteListings();
    void ReadListings();
    std::string ClaimValue() const { return options_.node + " " + options_.advertise; }
    void Post(Request r);

    Options options_;
    std::unique_ptr<RespClient> redis_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    std::vector<DirectoryAnswer> answers_;
    bool stop_ = false, releaseOnStop_ = true;
    std::set<std::string> owned_;  // keys this process holds (directory thread only)
    std::map<std::string, std::optional<ListedRoom>> publish_;  // changes not yet written (nullopt: gone)
    std::map<std::string, std::string> listings_;  // this process's encoded listings (directory thread only)
    bool rewriteListings_ = false;                 // a write failed: write them all again
    std::vector<ListedRoom> remote_;
    bool remoteFresh_ = false;
    std::int64_t nextConnectMs_ = 0;
    std::atomic<std::uint64_t> heartbeats_{0};
    std::atomic<std::size_t> held_{0};
    std::atomic<std::uint64_t> claimsGranted_{0}, claimsElsewhere_{0}, locates_{0}, redisErrors_{0};
    std::atomic<std::int64_t> lastHeartbeatMs_{0};  // steady clock
};

}  // namespace kestrel::relay
