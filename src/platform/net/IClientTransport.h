#pragma once
// The client's connection to a relay: something that moves whole messages, reliable or
// not, and reports what happened when serviced.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kestrel {

enum class TransportEvent { Connected, Received, Disconnected };

class IClientTransport {
public:
    using Handler = std::function<void(TransportEvent, std::span<const std::uint8_t>)>;
    virtual ~IClientTransport() = default;
    // Starts connecting; Connected or Disconnected follows from Service.
    virtual bool Connect(const std::string& host, std::uint16_t port) = 0;
    virtual void Disconnect() = 0;
    // Drops the connection without a goodbye, as a lost network does; no Disconnected follows.
    virtual void Abandon() { Disconnect(); }
    virtual bool Send(std::span<const std::uint8_t> bytes, bool reliable) = 0;
    // The caller's clock, before each Service and before what it sends after: a simulated
    // link times its messages by it. A real socket has the wall clock and ignores it.
    virtual void AdvanceTime(std::int64_t nowMs) { (void)nowMs; }
    // Moves bytes both ways and reports events; `waitMs` bounds how long it may block.
    virtual void Service(const Handler& handler, int waitMs = 0) = 0;
    // Puts on the wire what was sent since the last Service (one that queues does it then).
    virtual void Flush() {}
    // For tests and tools: the network under this transport goes down (nothing gets through
    // either way, also for new connections) or comes back. A transport that cannot play it
    // ignores it.
    virtual void SetNetworkDown(bool down) { (void)down; }
};

}  // namespace kestrel
