#include "server/relay/EnetRelayServer.h"

#include "platform/base/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

#include <poll.h>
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
    for (auto& h : hosts_)
        if (h.enet) enet_host_destroy(h.enet);
}

std::int64_t EnetRelayServer::NowMs() const {
    return (SteadyNs() - startNs_) / 1000000;
}

std::vector<std::uint16_t> EnetRelayServer::ports() const {
    std::vector<std::uint16_t> out;
    for (const auto& h : hosts_) out.push_back(h.port);
    return out;
}

std::vector<std::size_t> EnetRelayServer::hostLoads() const {
    std::vector<std::size_t> out;
    for (const auto& h : hosts_) out.push_back(h.peers);
    return out;
}

bool EnetRelayServer::StartHost(const Options& options, std::uint16_t port, std::size_t slots,
                                std::string& error) {
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, options.host.c_str()) != 0 &&
        enet_address_set_host(&address, options.host.c_str()) != 0) {
        error = "cannot resolve host '" + options.host + "'";
        return false;
    }
    address.port = port;
    ENetHost* enet = enet_host_create(&address, slots, 2, 0, 0);
    if (!enet) {
        error = "cannot bind udp://" + options.host + ":" + std::to_string(port);
        return false;
    }
    Host h;
    h.enet = enet;
    // ENet's own limits default to 32 MiB: a peer could make it reassemble that much before
    // the core refuses the message. Keep them to what the relay accepts.
    enet->maximumPacketSize = options.config.maxMessageBytes;
    enet->maximumWaitingData =
        options.maxWaitingBytes > 0 ? options.maxWaitingBytes : 16 * options.config.maxMessageBytes;
    // ENet's own cap per address: above the gate's, so the gate is the one that answers.
    if (options.perAddress.maxPeers > 0)
        enet->duplicatePeers =
            std::min<std::size_t>(options.perAddress.maxPeers + 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    enet->intercept = &EnetRelayServer::Intercept;
    if (options.socketBufferBytes > 0) {
        // Past the system's cap where the process may (SO_*BUFFORCE), else up to the cap.
        const int size = options.socketBufferBytes;
        if (setsockopt(enet->socket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            enet_socket_set_option(enet->socket, ENET_SOCKOPT_RCVBUF, size);
        if (setsockopt(enet->socket, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
            enet_socket_set_option(enet->socket, ENET_SOCKOPT_SNDBUF, size);
    }
    ENetAddress bound{};
    h.port = enet_socket_get_address(enet->socket, &bound) == 0 ? bound.port : port;
    hosts_.push_back(h);
    return true;
}

namespace {
// HOST:PORT split at its last colon; false when it is not one.
bool SplitHostPort(const std::string& address, std::string& host, std::uint16_t& port) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return false;
    const std::string digits = address.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::stoi(digits);
    if (value < 1 || value > 65535) return false;
    host = address.substr(0, colon);
    port = static_cast<std::uint16_t>(value);
    return true;
}
}  // namespace

bool EnetRelayServer::Start(const Options& options, std::string& error) {
    if (!EnetLibrary::Ensure()) {
        error = "cannot initialise ENet";
        return false;
    }
    if (options.maxPeers < 1 || options.hostPeers < 1 || options.hostPeers > kMaxHostPeers) {
        error = "peers per host must be 1 to " + std::to_string(kMaxHostPeers);
        return false;
    }
    const std::size_t hostCount = (options.maxPeers + options.hostPeers - 1) / options.hostPeers;
    if (hostCount > 1 && options.port != 0 && options.port + hostCount - 1 > 65535) {
        error = "ports " + std::to_string(options.port) + " and up leave no room for " +
                std::to_string(hostCount) + " hosts";
        return false;
    }
    // The peers spread evenly over the hosts.
    const std::size_t slots = (options.maxPeers + hostCount - 1) / hostCount;
    for (std::size_t k = 0; k < hostCount; ++k) {
        const auto port = static_cast<std::uint16_t>(options.port == 0 ? 0 : options.port + k);
        if (!StartHost(options, port, slots, error)) {
            for (auto& h : hosts_) enet_host_destroy(h.enet);
            hosts_.clear();
            return false;
        }
    }
    host_ = options.host;
    balanceSlack_ = options.balanceSlack;
    const bool anyAddress = host_ == "0.0.0.0" || host_ == "::" || host_.empty();
    std::string advertise = options.advertise;
    if (advertise.empty() && options.directory) advertise = options.directory->advertise;
    {
        // Every host's address as clients reach it.
        std::string advertHost = host_;
        std::uint16_t advertPort = 0;
        if (!advertise.empty() && !SplitHostPort(advertise, advertHost, advertPort)) {
            error = "the advertised address must be HOST:PORT, got '" + advertise + "'";
            return false;
        }
        if (advertise.empty() && anyAddress && hostCount > 1) {
            error =
                "a relay of several hosts listening on every address needs the address clients reach it "
                "at (--advertise)";
            return false;
        }
        for (std::size_t k = 0; k < hosts_.size(); ++k) {
            const std::uint16_t p = advertPort != 0 && options.port != 0
                                        ? static_cast<std::uint16_t>(advertPort + k)
                                        : (k == 0 && advertPort != 0 ? advertPort : hosts_[k].port);
            hosts_[k].address = advertHost + ":" + std::to_string(p);
        }
    }
    gate_ = AddressGate(options.perAddress);
    peerTimeoutMs_ = options.config.peerTimeoutMs;
    RelaySink sink;
    sink.send = [this](std::span<const PeerId> to, std::span<const std::uint8_t> bytes, bool reliable) {
        SendTo(to, bytes, reliable);
    };
    sink.disconnect = [this](PeerId id) { Drop(id); };
    if (hosts_.size() > 1) sink.elsewhere = [this](PeerId id) { return Elsewhere(id); };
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
            if (anyAddress) {
                error =
                    "a relay listening on every address needs the address clients reach it at (--advertise)";
                return false;
            }
            d.advertise = hosts_.front().address;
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

std::string EnetRelayServer::Elsewhere(PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end() || it->second.moving) return {};
    Host& mine = hosts_[it->second.host];
    // A host's load counts the clients sent to it that have not arrived yet.
    const auto load = [](const Host& h) { return h.peers + h.inbound; };
    std::size_t best = it->second.host;
    for (std::size_t k = 0; k < hosts_.size(); ++k)
        if (load(hosts_[k]) < load(hosts_[best])) best = k;
    Host& there = hosts_[best];
    if (best == it->second.host || there.enet->connectedPeers >= there.enet->peerCount) return {};
    // The newcomer counts on its own host; it moves only for a clear difference, so a moved
    // client is never sent back. A host about to run out of slots (which arrivals need before
    // they can be moved) sends them on regardless.
    const std::size_t reserve = std::max<std::size_t>(1, mine.enet->peerCount / 16);
    const bool crowded = mine.peers + reserve >= mine.enet->peerCount;
    if (mine.peers <= load(there) + 1 + (crowded ? 0 : balanceSlack_)) return {};
    it->second.moving = true;
    --mine.peers;
    ++there.inbound;
    there.inboundUntilMs = NowMs() + kMovedGraceMs;
    return there.address;
}

int EnetRelayServer::Intercept(ENetHost* host, ENetEvent*) {
    if (t_polling) t_polling->InspectDatagram(host);
    return 0;  // ENet handles the datagram as usual (and refuses an oversized fragment)
}

void EnetRelayServer::InspectDatagram(ENetHost* enet) {
    const enet_uint8* data = enet->receivedData;
    const std::size_t length = enet->receivedDataLength;
    if (!data || length < 2) return;
    const std::uint16_t head = Read16(data);
    if (head & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return;  // no compressor here: ENet drops it
    const std::uint16_t peerId = head & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerId >= enet->peerCount) return;
    ENetPeer* peer = &enet->peers[peerId];
    const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
    if (id == 0 || peer->address.host != enet->receivedAddress.host ||
        peer->address.port != enet->receivedAddress.port)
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
                if (total > enet->maximumPacketSize) {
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
        if (it == peers_.end()) continue;
        enet_peer_send(it->second.peer, reliable ? kReliableChannel : kUnreliableChannel, packet);
        hosts_[it->second.host].dirty = true;
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetRelayServer::Drop(PeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    if (it->second.moving) {
        // Sent to another host: it says goodbye itself once it has heard where to go (closing
        // from both ends at once would make each wait for the other's acknowledgement).
        moved_.emplace_back(id, NowMs() + kMovedGraceMs);
        return;
    }
    enet_peer_disconnect_later(it->second.peer, 0);
    hosts_[it->second.host].dirty = true;
}

void EnetRelayServer::Handle(ENetEvent& ev, std::size_t host, std::int64_t now) {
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
            // Silent peers are found by the core (clients ping every second): ENet's own pings,
            // each answered in a datagram of its own, need not come often.
            enet_peer_ping_interval(ev.peer, EnetClientTransport::kEnetPingIntervalMs);
            // Never throttled: ENet would drop unreliable packets (streams, pongs) on jitter.
            enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                         ENET_PEER_PACKET_THROTTLE_SCALE, 0);
            peers_[id] = Connection{ev.peer, static_cast<std::uint32_t>(host), false};
            ++hosts_[host].peers;
            // Taken as one of the clients sent here (they come within moments, and a host other
            // than the first is known only to them and to clients rejoining).
            if (hosts_[host].inbound > 0) --hosts_[host].inbound;
            core_->OnConnected(id, now);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
            if (id != 0)
                core_->OnReceive(id, std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength),
                                 now);
            enet_packet_destroy(ev.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
            if (id == 0) break;  // turned away at the gate
            if (auto it = peers_.find(id); it != peers_.end()) {
                if (!it->second.moving) --hosts_[it->second.host].peers;
                peers_.erase(it);
            }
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
}

void EnetRelayServer::Poll(int timeoutMs) {
    if (hosts_.empty()) return;
    {
        const std::int64_t before = NowMs();
        const std::int64_t untilTick = std::max<std::int64_t>(0, core_->NextSendMs(before) - before);
        timeoutMs = static_cast<int>(std::min<std::int64_t>(timeoutMs < 0 ? 0 : timeoutMs, untilTick));
    }
    ENetEvent ev;
    std::int64_t workStartNs = 0;
    std::int64_t now = 0;
    if (hosts_.size() == 1) {
        // One host: ENet waits on its socket itself.
        Host& h = hosts_.front();
        t_polling = this;
        int r = enet_host_service(h.enet, &ev, static_cast<enet_uint32>(timeoutMs));
        t_polling = nullptr;
        workStartNs = SteadyNs();
        now = NowMs();
        while (r > 0) {
            Handle(ev, 0, now);
            r = enet_host_check_events(h.enet, &ev);
        }
    } else {
        // Several: one wait on all their sockets, then each host that has datagrams (or whose
        // timers are due: resends, pings) is serviced.
        constexpr std::int64_t kTimersMs = 10;
        pollFds_.resize(hosts_.size());
        for (std::size_t k = 0; k < hosts_.size(); ++k) {
            pollFds_[k].fd = static_cast<int>(hosts_[k].enet->socket);
            pollFds_[k].events = POLLIN;
            pollFds_[k].revents = 0;
        }
        ::poll(pollFds_.data(), pollFds_.size(), timeoutMs);
        workStartNs = SteadyNs();
        now = NowMs();
        for (std::size_t k = 0; k < hosts_.size(); ++k) {
            Host& h = hosts_[k];
            if (!(pollFds_[k].revents & POLLIN) && now - h.servicedMs < kTimersMs) continue;
            h.servicedMs = now;
            t_polling = this;
            int r = enet_host_service(h.enet, &ev, 0);
            t_polling = nullptr;
            while (r > 0) {
                Handle(ev, k, now);
                r = enet_host_check_events(h.enet, &ev);
            }
        }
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
    for (auto& h : hosts_)
        if (h.inbound > 0 && now >= h.inboundUntilMs) h.inbound = 0;  // the rest did not come
    while (!moved_.empty() && moved_.front().second <= now) {
        if (auto it = peers_.find(moved_.front().first); it != peers_.end()) {
            enet_peer_disconnect_later(it->second.peer, 0);  // it did not go
            hosts_[it->second.host].dirty = true;
        }
        moved_.pop_front();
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
    for (auto& h : hosts_) {
        if (hosts_.size() > 1 && !h.dirty) continue;
        h.dirty = false;
        enet_host_flush(h.enet);
    }
    lastWorkSeconds_ = static_cast<double>(SteadyNs() - workStartNs) * 1e-9;
}

std::size_t EnetRelayServer::Shutdown(int graceMs) {
    if (hosts_.empty()) return 0;
    stopping_ = true;
    for (const auto& [id, c] : peers_)
        enet_peer_disconnect_later(c.peer, EnetClientTransport::kRelayStoppingData);
    for (auto& h : hosts_) enet_host_flush(h.enet);
    const std::int64_t deadline = NowMs() + graceMs;
    while (!peers_.empty() && NowMs() < deadline) Poll(10);
    if (directory_) directory_->Stop(true);  // the rooms' names are free for other relays
    return peers_.size();
}

}  // namespace kestrel::relay
