#pragma once
// One way of a simulated link: messages go in with the time they were sent and come out
// once their delivery time has come, after latency, jitter, loss and duplication drawn
// from a seeded generator. It never reads a clock, so the same seed and the same calls
// give the same deliveries. Perfect conditions deliver every message at its send time, in
// order, without touching the generator.
#include "platform/net/NetworkConditions.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace kestrel {

class NetworkSimulator {
public:
    struct Packet {
        std::vector<std::uint8_t> bytes;
        bool reliable = true;
        std::int64_t deliverAtMs = 0;
        std::uint64_t seq = 0;  // send order; breaks ties between equal delivery times
    };

    explicit NetworkSimulator(NetworkConditions conditions = {}, std::uint32_t seed = 1);

    void SetConditions(const NetworkConditions& conditions) { conditions_ = conditions; }
    const NetworkConditions& conditions() const { return conditions_; }

    void Send(std::span<const std::uint8_t> bytes, bool reliable, std::int64_t nowMs);
    // The earliest packet due at `nowMs` (delivery time, then send order), if any.
    std::optional<Packet> Receive(std::int64_t nowMs);
    // When the next packet falls due; empty when nothing is in flight.
    std::optional<std::int64_t> NextDeliveryMs() const;
    std::size_t inFlight() const { return queue_.size(); }
    // Whether a single unreliable datagram sent now would be lost (a draw, counted as lost).
    bool LosesDatagram();
    void Clear() { queue_.clear(); }

    std::uint64_t sent() const { return sent_; }
    std::uint64_t lost() const { return lost_; }
    std::uint64_t duplicated() const { return duplicated_; }

private:
    bool Roll(double percent);
    std::int64_t Delay();
    void Push(std::span<const std::uint8_t> bytes, bool reliable, std::int64_t at);

    NetworkConditions conditions_;
    std::mt19937 rng_;
    std::deque<Packet> queue_;  // kept sorted by (deliverAtMs, seq)
    std::uint64_t seq_ = 0;
    std::int64_t lastReliableMs_ = 0;  // reliable messages never overtake each other
    std::uint64_t sent_ = 0, lost_ = 0, duplicated_ = 0;
};

}  // namespace kestrel
