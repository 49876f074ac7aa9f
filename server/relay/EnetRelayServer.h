#pragma once
// The relay on real UDP sockets: a thin ENet adapter around RelayCore. Channel 0 carries
// reliable messages, channel 1 unreliable sequenced ones. Single-threaded: call Poll
// from one thread only.
//
// One ENet host holds at most 4,095 peers, so a relay for more runs several hosts on
// consecutive ports (base, base+1, ...), serviced by the one loop and sharing one core: a room's
// members may sit on different hosts. Clients know only the first address; one that connects
// to a host holding clearly more peers than another is sent to the least loaded one (RoomElsewhere
// to its Connect, with that host's address), so the hosts fill evenly.
//
// Every peer is bounded before the core sees it: ENet refuses a packet larger than the
// relay's message limit at its first fragment (nothing is reassembled), a peer may hold at
// most `maxWaitingBytes` of data waiting for delivery, and the address gate caps the
// connections of one address and the rate it may connect at. After peers go, freed heap is
// handed back to the system, so the relay's memory returns to its baseline. A peer that
// announces such a message is counted as oversized and disconnected with the reason.
#include "platform/relaycore/RelayCore.h"
#include "server/relay/AddressGate.h"
#include "server/relay/RelayTrust.h"
#include "server/relay/RoomDirectory.h"

#include <poll.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace kestrel::relay {

class EnetRelayServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        std::uint16_t port = 5055;  // 0: any free port
        // Connections at once across all hosts; a host holds at most `hostPeers` of them, so
        // ceil(maxPeers / hostPeers) hosts share the load.
        std::size_t maxPeers = 4000;
        std::size_t hostPeers = kMaxHostPeers;
        // A connecting client stays on its host unless that one holds more than this many
        // peers above the least loaded host.
        std::size_t balanceSlack = 16;
        // HOST:PORT clients reach the first host at (the others at the following ports, or at
        // their own when bound to any free port); default: host:port. Required for several hosts
        // on every address (0.0.0.0); the directory's advertised address when one is set.
        std::string advertise;
        AddressGate::Limits perAddress;
        // Data one peer may have waiting in ENet (fragments and out-of-order packets);
        // 0: 16 of the largest messages.
        std::size_t maxWaitingBytes = 0;
        RelayConfig config;
        // The UDP socket's receive and send buffers: updates of every client arrive in bursts
        // around the rooms' send ticks (the kernel may cap what it grants).
        int socketBufferBytes = 8 << 20;
        // How long an event may wait for its receivers' send tick (config.eventWaitMs).
        std::int64_t eventWaitMs = 10;
        // Join tickets and battle records (none: joins as before, no records).
        std::optional<RelayTrust::Options> trust;
        // The room directory shared with other relay processes (none: this relay's rooms are
        // its own). Its `advertise` address defaults to host:port when the host is a
        // specific address.
        std::optional<RoomDirectory::Options> directory;
    };

    EnetRelayServer();
    ~EnetRelayServer();
    EnetRelayServer(const EnetRelayServer&) = delete;
    EnetRelayServer& operator=(const EnetRelayServer&) = delete;

    // Binds the socket; false with `error` set when it cannot.
    bool Start(const Options& options, std::string& error);
    const std::string& host() const { return host_; }
    // The first host's port (the one clients are given).
    std::uint16_t port() const { return hosts_.empty() ? 0 : hosts_.front().port; }
    // Every host's port, first one first.
    std::vector<std::uint16_t> ports() const;
    // Peers each host holds now (those being sent to another host not counted).
    std::vector<std::size_t> hostLoads() const;
    static constexpr std::size_t kMaxHostPeers = 4095;  // ENet's limit per host

    // Waits up to `timeoutMs` for traffic (less when a room's send tick comes sooner),
    // handles everything that arrived, then sends each peer what is due in one frame per
    // channel, which ENet packs into one datagram.
    void Poll(int timeoutMs);
    // Seconds the last Poll spent working after its wait (handling and sending).
    double lastPollWorkSeconds() const { return lastWorkSeconds_; }
    // Stopping: refuses new connections, sends every client away with
    // EnetClientTransport::kRelayStoppingData and keeps polling until each has acknowledged it
    // or `graceMs` has passed. Returns how many had not acknowledged it by then.
    std::size_t Shutdown(int graceMs);
    const RelayStats& stats() const { return core_->stats(); }
    const RelayCore& core() const { return *core_; }
    // Null when started without trust options.
    const RelayTrust* trust() const { return trust_.get(); }
    // Null when started without a directory.
    RoomDirectory* directory() { return directory_.get(); }
    const RoomDirectory* directory() const { return directory_.get(); }
    // Connections the address gate turned away.
    std::uint64_t refusedPeers() const { return refusedPeers_; }
    std::uint64_t refusedConnects() const { return refusedConnects_; }

private:
    std::int64_t NowMs() const;
    // ENet's look at each datagram before it handles it: a fragment announcing a message
    // above the limit marks its sender, whom ENet will refuse silently, for the core to count
    // and disconnect with the reason.
    static int Intercept(ENetHost* host, ENetEvent* event);
    void InspectDatagram(ENetHost* host);
    void SendTo(std::span<const PeerId> to, std::span<const std::uint8_t> bytes, bool reliable);
    void Drop(PeerId id);
    // The address of a host with clearly fewer peers than this peer's; empty: it stays.
    std::string Elsewhere(PeerId id);
    void Handle(ENetEvent& ev, std::size_t host, std::int64_t now);
    bool StartHost(const Options& options, std::uint16_t port, std::size_t slots, std::string& error);

    struct Host {
        ENetHost* enet = nullptr;
        std::uint16_t port = 0;
        std::string address;      // HOST:PORT clients reach it at
        std::size_t peers = 0;    // connected, not being moved
        std::size_t inbound = 0;  // sent here, not arrived yet
        std::int64_t inboundUntilMs = 0;
        std::int64_t servicedMs = -1;
        bool dirty = false;  // sent to since it was last flushed
    };
    struct Connection {
        ENetPeer* peer = nullptr;
        std::uint32_t host = 0;
        bool moving = false;  // sent to another host
    };
    std::vector<Host> hosts_;
    std::vector<pollfd> pollFds_;
    std::size_t balanceSlack_ = 16;
    // Peers sent to another host, closed from here if they have not left by then.
    std::deque<std::pair<PeerId, std::int64_t>> moved_;
    static constexpr std::int64_t kMovedGraceMs = 5000;
    std::unique_ptr<RelayCore> core_;
    std::unique_ptr<RelayTrust> trust_;
    std::unique_ptr<RoomDirectory> directory_;
    std::unordered_map<PeerId, Connection> peers_;
    PeerId nextId_ = 1;
    std::string host_;
    std::int64_t startNs_ = 0;
    std::int64_t lastTickMs_ = 0;
    std::int64_t peerTimeoutMs_ = 10000;
    AddressGate gate_;
    std::uint64_t refusedPeers_ = 0, refusedConnects_ = 0;
    bool peersLeft_ = false;  // since the heap was last trimmed
    std::int64_t lastTrimMs_ = 0;
    double lastWorkSeconds_ = 0;
    bool stopping_ = false;
    std::vector<std::pair<PeerId, std::size_t>> oversized_;  // found while polling
};

}  // namespace kestrel::relay
