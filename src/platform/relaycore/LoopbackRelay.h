#pragma once
// A relay in this process: the relay's own core behind transports that cross a simulated
// network instead of sockets. Offline play is one client alone with such a relay, and
// tests put many clients on one to play through latency, jitter, loss and duplication in
// game time. Nothing here reads a clock: each transport is told the time by its client
// (AdvanceTime) and the relay moves what is due when a transport or the test pumps it.
//
// With perfect conditions a message sent before a Service is answered in that Service,
// and one sent from inside a Service's callbacks is answered in the next one.
#include "platform/net/IClientTransport.h"
#include "platform/net/NetworkConditions.h"
#include "platform/net/NetworkSimulator.h"
#include "platform/relaycore/RelayConfig.h"
#include "platform/relaycore/RelayCore.h"
#include "platform/relaycore/Room.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>

namespace kestrel::relay {

class LoopbackTransport;

class LoopbackRelay : public std::enable_shared_from_this<LoopbackRelay> {
public:
    static std::shared_ptr<LoopbackRelay> Create(RelayConfig config = {}, std::uint32_t seed = 1);
    // A relay for one local player: a join that finds no room makes it, and nobody times
    // out (a paused game is not a lost connection).
    static RelayConfig OfflineConfig(int sendRate);
    // The transport of offline play: a relay of its own with OfflineConfig.
    static std::unique_ptr<IClientTransport> OfflineTransport(int sendRate);

    // A transport to this relay; `conditions` apply both ways. Each link draws from its own
    // generator, seeded from the relay's seed and the link's number.
    std::unique_ptr<LoopbackTransport> NewTransport(const NetworkConditions& conditions = {});

    // Hands the core every message due by `nowMs`, in delivery order, then lets it drop
    // silent peers. Transports pump on every Service; a test may pump between them.
    void Pump(std::int64_t nowMs);
    std::int64_t now() const { return now_; }
    // The relay's clock runs this far ahead of its clients' (a relay on another machine).
    void SetClockOffset(std::int64_t ms) { clockOffsetMs_ = ms; }

    RelayCore& core() { return *core_; }
    const RelayCore& core() const { return *core_; }

    // A peer that speaks raw bytes straight into the core, for hostile-input tests.
    PeerId ConnectRaw();
    void SendRaw(PeerId peer, std::span<const std::uint8_t> bytes);
    // The relay asked to close this peer's connection.
    bool Closing(PeerId peer) const;

private:
    friend class LoopbackTransport;
    struct Link {
        PeerId id = 0;
        NetworkSimulator up;            // client to relay
        NetworkSimulator down;          // relay to client
        bool closing = false;           // dropped by the relay: closed once what it sent has arrived
        bool closed = false;            // gone from the relay
        bool cut = false;               // the network is down: nothing gets through either way
        bool abandoned = false;         // its transport hung up and the goodbye was lost: timed out
        std::int64_t goodbyeAtMs = -1;  // the client's goodbye reaches the relay then (-1: none)
        std::int64_t closedAtMs = 0;    // network time the relay let the peer go
        bool connectReported = false;
        bool closeReported = false;
        std::int64_t connectAtMs = 0;
    };

    LoopbackRelay(RelayConfig config, std::uint32_t seed);
    std::shared_ptr<Link> Open(const NetworkConditions& conditions);
    // `goodbye`: the client hung up on purpose (not a process or network gone).
    void Close(Link& link, bool goodbye);
    void Deliver(Link& link, const NetworkSimulator::Packet& packet);
    std::int64_t CoreTime(std::int64_t netMs);

    std::unique_ptr<RelayCore> core_;
    std::map<PeerId, std::shared_ptr<Link>> links_;
    std::uint32_t seed_;
    PeerId nextId_ = 1;
    std::int64_t now_ = 0;      // the network's time (the clients' clock)
    std::int64_t coreNow_ = 0;  // the last time handed to the core, never going back
    std::int64_t eventMs_ = 0;  // network time of what the core is handling: its answers leave then
    std::int64_t clockOffsetMs_ = 0;
};

// One client's connection to a LoopbackRelay. It keeps the relay alive.
class LoopbackTransport : public IClientTransport {
public:
    LoopbackTransport(std::shared_ptr<LoopbackRelay> relay, NetworkConditions conditions);
    // Hangs up without waiting, as a process that exits does: the goodbye is one datagram
    // that the link may lose, and then the relay only finds the peer gone when it times out.
    // Disconnect first, and service until Disconnected, for a goodbye that is sure to arrive.
    ~LoopbackTransport() override;

    bool Connect(const std::string& host, std::uint16_t port) override;
    // A goodbye that crosses the link like a reliable message: the relay lets the peer go
    // when it arrives, and Disconnected follows once the relay's acknowledgement is back.
    void Disconnect() override;
    // Hangs up without a word: the relay finds the peer gone when it times out.
    void Abandon() override;
    bool Send(std::span<const std::uint8_t> bytes, bool reliable) override;
    void AdvanceTime(std::int64_t nowMs) override;
    void Service(const Handler& handler, int waitMs = 0) override;

    // Applies from the next message on, both ways.
    void SetConditions(const NetworkConditions& conditions);
    // Cuts the link (or mends it): while cut nothing gets through and the relay times the
    // peer out as it would a client whose network went away (and tells the client so, as
    // ENet's own time-out would). A connection made while cut is made once it is mended.
    void SetCut(bool cut);
    void SetNetworkDown(bool down) override { SetCut(down); }
    // 0 before the first Connect.
    PeerId peer() const { return link_ ? link_->id : 0; }
    LoopbackRelay& relay() { return *relay_; }

private:
    std::shared_ptr<LoopbackRelay> relay_;
    std::shared_ptr<LoopbackRelay::Link> link_;
    NetworkConditions conditions_;
    std::int64_t now_ = 0;
    bool cut_ = false;
    bool pendingConnect_ = false;  // asked to connect while cut
};

}  // namespace kestrel::relay
