#pragma once
// The relay on a real UDP socket: a thin ENet adapter around RelayCore. Channel 0 carries
// reliable messages, channel 1 unreliable sequenced ones. Single-threaded: call Poll
// from one thread only.
#include "platform/relaycore/RelayCore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace kestrel::relay {

class EnetRelayServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        std::uint16_t port = 5055;  // 0: any free port
        std::size_t maxPeers = 4000;
        RelayConfig config;
    };

    EnetRelayServer();
    ~EnetRelayServer();
    EnetRelayServer(const EnetRelayServer&) = delete;
    EnetRelayServer& operator=(const EnetRelayServer&) = delete;

    // Binds the socket; false with `error` set when it cannot.
    bool Start(const Options& options, std::string& error);
    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }

    // Waits up to `timeoutMs` for traffic, handles everything that arrived, sends the
    // answers in as few datagrams as ENet can pack them.
    void Poll(int timeoutMs);
    const RelayStats& stats() const { return core_->stats(); }
    const RelayCore& core() const { return *core_; }

private:
    std::int64_t NowMs() const;
    void SendTo(std::span<const PeerId> to, std::span<const std::uint8_t> bytes, bool reliable);
    void Drop(PeerId id);

    ENetHost* enet_ = nullptr;
    std::unique_ptr<RelayCore> core_;
    std::unordered_map<PeerId, ENetPeer*> peers_;
    PeerId nextId_ = 1;
    std::string host_;
    std::uint16_t port_ = 0;
    std::int64_t startNs_ = 0;
    std::int64_t lastTickMs_ = 0;
    std::int64_t peerTimeoutMs_ = 10000;
};

}  // namespace kestrel::relay
