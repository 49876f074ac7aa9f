#include "platform/net/EnetClientTransport.h"

#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

namespace kestrel {

EnetClientTransport::EnetClientTransport(std::uint32_t timeoutMs) : timeoutMs_(timeoutMs) {}

EnetClientTransport::~EnetClientTransport() {
    if (peer_ && connected_) {
        enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
    }
    Close();
}

int EnetClientTransport::socketHandle() const {
    return host_ ? static_cast<int>(host_->socket) : -1;
}

void EnetClientTransport::Close() {
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
    connected_ = false;
}

bool EnetClientTransport::Connect(const std::string& host, std::uint16_t port) {
    if (!EnetLibrary::Ensure()) return false;
    Close();
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!host_) return false;
    // A burst of frames from the relay waits in the socket until the next Service.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kReceiveBufferBytes);
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, host.c_str()) != 0 &&
        enet_address_set_host(&address, host.c_str()) != 0) {
        Close();
        return false;
    }
    address.port = port;
    peer_ = enet_host_connect(host_, &address, 2, 0);
    if (!peer_) {
        Close();
        return false;
    }
    // A reliable message unacknowledged for `timeoutMs` counts the relay as gone once ENet's
    // resends have run out, and at three times that in any case: on a lossy network one
    // message may need several resends, each waiting twice as long as the one before.
    enet_peer_timeout(peer_, 0, timeoutMs_, 3 * timeoutMs_);
    enet_peer_ping_interval(peer_, kEnetPingIntervalMs);
    return true;
}

void EnetClientTransport::Disconnect() {
    if (!peer_) return;
    if (connected_)
        enet_peer_disconnect_later(peer_, kGoodbyeData);
    else
        enet_peer_reset(peer_), peer_ = nullptr;
}

void EnetClientTransport::SetNetworkDown(bool down) {
    if (down_ && !down) DiscardIncoming();  // what came while down was lost on the way
    down_ = down;
}

void EnetClientTransport::DiscardIncoming() {
    if (!host_) return;
    enet_uint8 data[ENET_PROTOCOL_MAXIMUM_MTU];
    ENetBuffer buffer;
    buffer.data = data;
    buffer.dataLength = sizeof(data);
    ENetAddress from{};
    for (int i = 0; i < 100000 && enet_socket_receive(host_->socket, &from, &buffer, 1) > 0; ++i) {
    }
}

bool EnetClientTransport::Send(std::span<const std::uint8_t> bytes, bool reliable) {
    if (!peer_ || !connected_) return false;
    if (down_) return true;  // lost on the way
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    if (enet_peer_send(peer_, reliable ? 0 : 1, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void EnetClientTransport::Flush() {
    if (host_ && !down_) enet_host_flush(host_);
}

std::uint64_t EnetClientTransport::receivedBytes() const {
    return host_ ? host_->totalReceivedData : 0;
}

std::uint64_t EnetClientTransport::receivedDatagrams() const {
    return host_ ? host_->totalReceivedPackets : 0;
}

void EnetClientTransport::Service(const Handler& handler, int waitMs) {
    if (!host_) return;
    if (down_) {
        DiscardIncoming();
        return;
    }
    if (!peer_) {
        // Reset before the connection was made: report it once, then stay closed.
        Close();
        handler(TransportEvent::Disconnected, {});
        return;
    }
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, static_cast<enet_uint32>(waitMs < 0 ? 0 : waitMs));
    bool closed = false;
    while (r > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                connected_ = true;
                // ENet's throttle drops unreliable packets at the sender when round trips vary, which on a
                // jittery network silences pings and streams for long stretches (and the relay then counts
                // the client as gone): keep every packet.
                enet_peer_throttle_configure(peer_, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                handler(TransportEvent::Connected, {});
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                handler(TransportEvent::Received,
                        std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength));
                enet_packet_destroy(ev.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                lastDisconnectData_ = ev.data;
                closed = true;
                break;
            default:
                break;
        }
        if (closed || !host_) break;
        r = enet_host_check_events(host_, &ev);
    }
    if (closed) {
        Close();
        handler(TransportEvent::Disconnected, {});
        return;
    }
    if (host_) enet_host_flush(host_);
}

}  // namespace kestrel
