#pragma once
// A client transport over ENet: one host with one peer. Channel 0 reliable, channel 1
// unreliable sequenced, matching the relay.
#include "platform/net/IClientTransport.h"

#include <cstdint>
#include <string>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace kestrel {

class EnetClientTransport : public IClientTransport {
public:
    // The disconnect data of a client that closes its connection on purpose, so the relay
    // tells it from a connection that was lost (data 0).
    static constexpr std::uint32_t kGoodbyeData = 0x4B42;
    // The disconnect data of a relay that is stopping and sends every client away.
    static constexpr std::uint32_t kRelayStoppingData = 0x4B53;
    // `timeoutMs`: how long an unacknowledged message may wait before the connection can
    // count as lost (at most three times that).
    explicit EnetClientTransport(std::uint32_t timeoutMs = 10000);
    ~EnetClientTransport() override;

    bool Connect(const std::string& host, std::uint16_t port) override;
    void Disconnect() override;
    void Abandon() override { Close(); }
    bool Send(std::span<const std::uint8_t> bytes, bool reliable) override;
    void Service(const Handler& handler, int waitMs = 0) override;
    void Flush() override;
    // UDP bytes and datagrams this transport's socket received (IP and UDP headers not counted).
    std::uint64_t receivedBytes() const;
    std::uint64_t receivedDatagrams() const;
    // The socket's receive buffer (the kernel may cap it).
    static constexpr int kReceiveBufferBytes = 1 << 20;
    // ENet pings a peer it has had no acknowledgement from for this long. Its default (500 ms)
    // makes a client that sends only unreliable updates ping twice a second, and the relay
    // answer each in a datagram of its own; the client's own pings (a second apart) and its
    // relay-silence check keep the connection's liveness, so ENet's may be rare.
    static constexpr std::uint32_t kEnetPingIntervalMs = 2000;
    // While down the host is not serviced and every datagram that arrives is thrown away, so
    // nothing is sent, received or acknowledged, as on a dead network.
    void SetNetworkDown(bool down) override;
    // The UDP socket, for callers that wait on many transports at once; -1 when closed.
    int socketHandle() const;
    // The data of the last disconnect the other side sent (0: lost, or none yet).
    std::uint32_t lastDisconnectData() const { return lastDisconnectData_; }

private:
    void Close();
    void DiscardIncoming();
    ENetHost* host_ = nullptr;
    bool down_ = false;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    std::uint32_t timeoutMs_;
    std::uint32_t lastDisconnectData_ = 0;
};

}  // namespace kestrel
