#include "server/relay/EnetRelayServer.h"

#include "platform/base/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

#include <sys/socket.h>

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

// The server whose host is being serviced (the relay is single-threaded; one per thread).
thread_local EnetRelayServer* t_polling = nullptr;

std::uint16_t Read16(const enet_uint8* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint32_t Read32(const enet_uint8* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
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
    enet_->intercept = &EnetRelayServer::Intercept;
    if (options.socketBufferBytes > 0) {
        // Past the system's cap where the process may (SO_*BUFFORCE), else up to the cap.
        const int size = options.socketBufferBytes;
        if (setsockopt(enet_->socket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            enet_socket_set_option(enet_->socket, ENET_SOCKOPT_RCVBUF, size);
        if (setsockopt(enet_->socket, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
            enet_socket_set_option(enet_->socket, ENET_SOCKOPT_SNDBUF, size);
    }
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
    RelayConfig config = options.config;
    config.eventWaitMs = options.eventWaitMs;
    core_ = std::make_unique<RelayCore>(config, std::move(sink));
    core_->SetDeferredFlush(true);
    if (options.trust) {
        trust_ = std::make_unique<RelayTrust>(*options.trust, *core_);
        core_->SetHooks(trust_.get());
    }
    if (options.directory) {
        RoomDirectory::Options d = *options.directory;
        if (d.advertise.empty()) {
            if (host_ == "0.0.0.0" || host_ == "::" || host_.empty()) {
                error =
                    "a relay listening on every address needs the address clients reach it at (--advertise)";
                return false;
            }
            d.advertise = host_ + ":" + std::to_string(port_);
        }
        directory_ = std::make_unique<RoomDirectory>();
        std::string why;
        if (!directory_->Start(d, why)) {
            error = "room directory: " + why;
            directory_.reset();
            return false;
        }
        core_->SetDirectory(directory_.get());
    }
    return true;
}

int EnetRelayServer::Intercept(ENetHost* host, ENetEvent*) {
    if (t_polling && t_polling->enet_ == host) t_polling->InspectDatagram();
    return 0;  // ENet handles the datagram as usual (and refuses an oversized fragment)
}

void EnetRelayServer::InspectDatagram() {
    const enet_uint8* data = enet_->receivedData;
    const std::size_t length = enet_->receivedDataLength;
    if (!data || length < 2) return;
    const std::uint16_t head = Read16(data);
    if (head & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return;  // no compressor here: ENet drops it
    const std::uint16_t peerId = head & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerId >= enet_->peerCount) return;
    ENetPeer* peer = &enet_->peers[peerId];
    const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
    if (id == 0 || peer->address.host != enet_->receivedAddress.host ||
        peer->address.port != enet_->receivedAddress.port)
        return;
    std::size_t at = (head & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    while (at + sizeof(ENetProtocolCommandHeader) <= length) {
        const enet_uint8 command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        const std::size_t size = enet_protocol_command_size(command);
        if (size == 0 || at + size > length) return;
        std::size_t payload = 0;
        switch (command) {
            case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
                payload = Read16(data + at + 4);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
                payload = Read16(data + at + 6);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
                payload = Read16(data + at + 6);
                const std::uint32_t total = Read32(data + at + 16);
                if (total > enet_->maximumPacketSize) {
                    for (const auto& [seen, bytes] : oversized_)
                        if (seen == id) return;
                    oversized_.emplace_back(id, total);
                    return;
                }
                break;
            }
            default:
                break;
        }
        at += size + payload;
    }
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
    t_polling = this;
    {
        const std::int64_t before = NowMs();
        const std::int64_t untilTick = std::max<std::int64_t>(0, core_->NextSendMs(before) - before);
        timeoutMs = static_cast<int>(std::min<std::int64_t>(timeoutMs < 0 ? 0 : timeoutMs, untilTick));
    }
    int r = enet_host_service(enet_, &ev, static_cast<enet_uint32>(timeoutMs));
    t_polling = nullptr;
    const std::int64_t workStartNs = SteadyNs();
    std::int64_t now = NowMs();
    while (r > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                if (stopping_) {
                    ev.peer->data = nullptr;
                    enet_peer_disconnect_now(ev.peer, EnetClientTransport::kRelayStoppingData);
                    break;
                }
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
                // A client's own goodbye carries its mark; a lost one (timed out) does not.
                core_->OnDisconnected(id, now, ev.data == EnetClientTransport::kGoodbyeData);
                ev.peer->data = nullptr;
                peersLeft_ = true;
                break;
            }
            default:
                break;
        }
        r = enet_host_check_events(enet_, &ev);
    }
    if (directory_) {
        for (const auto& answer : directory_->TakeAnswers()) core_->OnDirectoryAnswer(answer, now);
        if (std::vector<ListedRoom> remote; directory_->TakeRemoteRooms(remote))
            core_->SetRemoteRooms(std::move(remote), now);
    }
    // Senders of messages above the limit, which ENet refused without a word.
    std::vector<std::pair<PeerId, std::size_t>> oversized;
    oversized.swap(oversized_);
    for (const auto& [id, bytes] : oversized) {
        if (peers_.count(id)) core_->OnOversized(id, bytes, now);
    }
    if (now - lastTickMs_ >= 100) {
        lastTickMs_ = now;
        core_->Tick(now);
    }
    core_->Flush(NowMs());
#if defined(__GLIBC__)
    // What departed peers held goes back to the system (glibc keeps freed heap otherwise).
    if (peersLeft_ && now - lastTrimMs_ >= 1000) {
        peersLeft_ = false;
        lastTrimMs_ = now;
        malloc_trim(0);
    }
#endif
    enet_host_flush(enet_);
    lastWorkSeconds_ = static_cast<double>(SteadyNs() - workStartNs) * 1e-9;
}

std::size_t EnetRelayServer::Shutdown(int graceMs) {
    if (!enet_) return 0;
    stopping_ = true;
    for (const auto& [id, peer] : peers_)
        enet_peer_disconnect_later(peer, EnetClientTransport::kRelayStoppingData);
    enet_host_flush(enet_);
    const std::int64_t deadline = NowMs() + graceMs;
    while (!peers_.empty() && NowMs() < deadline) Poll(10);
    if (directory_) directory_->Stop(true);  // the rooms' names are free for other relays
    return peers_.size();
}

}  // namespace kestrel::relay
