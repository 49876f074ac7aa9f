#include "server/relay/EnetRelayServer.h"

#include "platform/base/Log.h"
#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrel::relay {

namespace {
constexpr std::uint8_t kReliableChannel = 0;
constexpr std::uint8_t kUnreliableChannel = 1;
// Disconnect data the relay sends to a connection it turns away.
constexpr enet_uint32 kRefusedTooManyPeers = 1;
constexpr enet_uint32 kRefusedTooFast = 2;

// A gate-admitted peer carries its relay id; a refused one carries none.
std::uint32_t AddressOf(const ENetPeer* peer) {
    return peer->address.host;
}

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

EnetRelayServer::EnetRelayServer() : startNs_(SteadyNs()) {}

EnetRelayServer::~EnetRelayServer() {
    if (enet_) enet_host_destroy(enet_);
}

std::int64_t EnetRelayServer::NowMs() const {
    return (SteadyNs() - startNs_) / 1000000;
}

bool EnetRelayServer::Start(const Options& options, std::string& error) {
    if (!EnetLibrary::Ensure()) {
        error = "cannot initialise ENet";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, options.host.c_str()) != 0 &&
        enet_address_set_host(&address, options.host.c_str()) != 0) {
        error = "cannot resolve host '" + options.host + "'";
        return false;
    }
    address.port = options.port;
    enet_ = enet_host_create(&address, options.maxPeers, 2, 0, 0);
    if (!enet_) {
        error = "cannot bind udp://" + options.host + ":" + std::to_string(options.port);
        return false;
    }
    // ENet's own limits default to 32 MiB: a peer could make it reassemble that much before
    // the core refuses the message. Keep them to what the relay accepts.
    enet_->maximumPacketSize = options.config.maxMessageBytes;
    enet_->maximumWaitingData =
        options.maxWaitingBytes > 0 ? options.maxWaitingBytes : 16 * options.config.maxMessageBytes;
    // ENet's own cap per address: above the gate's, so the gate is the one that answers.
    if (options.perAddress.maxPeers > 0)
        enet_->duplicatePeers =
            std::min<std::size_t>(options.perAddress.maxPeers + 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    gate_ = AddressGate(options.perAddress);
    ENetAddress bound{};
    if (enet_socket_get_address(enet_->socket, &bound) == 0)
        port_ = bound.port;
    else
        port_ = options.port;
    host_ = options.host;
    peerTimeoutMs_ = options.config.peerTimeoutMs;
    RelaySink sink;
    sink.send = [this](std::span<const PeerId> to, std::span<const std::uint8_t> bytes, bool reliable) {
        SendTo(to, bytes, reliable);
    };
    sink.disconnect = [this](PeerId id) { Drop(id); };
    core_ = std::make_unique<RelayCore>(options.config, std::move(sink));
    return true;
}

void EnetRelayServer::SendTo(std::span<const PeerId> to, std::span<const std::uint8_t> bytes, bool reliable) {
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    for (PeerId id : to) {
        auto it = peers_.find(id);
        if (it != peers_.end())
            enet_peer_send(it->second, reliable ? kReliableChannel : kUnreliableChannel, packet);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetRelayServer::Drop(PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    enet_peer_disconnect_later(it->second, 0);
}

void EnetRelayServer::Poll(int timeoutMs) {
    if (!enet_) return;
    ENetEvent ev;
    int r = enet_host_service(enet_, &ev, static_cast<enet_uint32>(timeoutMs < 0 ? 0 : timeoutMs));
    std::int64_t now = NowMs();
    while (r > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const AddressGate::Verdict verdict = gate_.Admit(AddressOf(ev.peer), now);
                if (verdict != AddressGate::Verdict::Admit) {
                    const bool tooMany = verdict == AddressGate::Verdict::TooManyPeers;
                    ++(tooMany ? refusedPeers_ : refusedConnects_);
                    ev.peer->data = nullptr;
                    enet_peer_disconnect_now(ev.peer, tooMany ? kRefusedTooManyPeers : kRefusedTooFast);
                    break;
                }
                PeerId id = nextId_++;
                if (nextId_ == 0) nextId_ = 1;
                ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
                // ENet's resend time-out is as lenient as the client's; a peer that falls
                // silent is still gone after peerTimeoutMs (the core's own check, pings included).
                enet_peer_timeout(ev.peer, 0, static_cast<enet_uint32>(peerTimeoutMs_),
                                  static_cast<enet_uint32>(3 * peerTimeoutMs_));
                // Never throttled: ENet would drop unreliable packets (streams, pongs) on jitter.
                enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                peers_[id] = ev.peer;
                core_->OnConnected(id, now);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
                if (id != 0)
                    core_->OnReceive(
                        id, std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength), now);
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
                if (id == 0) break;  // turned away at the gate
                peers_.erase(id);
                gate_.Release(AddressOf(ev.peer));
                core_->OnDisconnected(id, now);
                ev.peer->data = nullptr;
                peersLeft_ = true;
                break;
            }
            default:
                break;
        }
        r = enet_host_check_events(enet_, &ev);
    }
    if (now - lastTickMs_ >= 100) {
        lastTickMs_ = now;
        core_->Tick(now);
    }
#if defined(__GLIBC__)
    // What departed peers held goes back to the system (glibc keeps freed heap otherwise).
    if (peersLeft_ && now - lastTrimMs_ >= 1000) {
        peersLeft_ = false;
        lastTrimMs_ = now;
        malloc_trim(0);
    }
#endif
    enet_host_flush(enet_);
}

}  // namespace kestrel::relay
