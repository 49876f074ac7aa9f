/*
 * Delivery times are fixed at send time. Send draws losses and delays through Roll and Delay and
 * hands each packet to Push, which keeps one queue sorted, so Receive and NextDeliveryMs just look
 * at its front and draw nothing. The order of draws is part of the result: adding, dropping or
 * reordering one shifts later deliveries for the same seed.
 */
#include "platform/net/NetworkSimulator.h"

#include <algorithm>

namespace kestrel {

namespace {

constexpr int kMaxReliableAttempts = 16;  // bounds the delay of a reliable message on a very lossy link

}  // namespace

NetworkSimulator::NetworkSimulator(NetworkConditions conditions, std::uint32_t seed)
    : conditions_(conditions), rng_(seed) {}

bool NetworkSimulator::LosesDatagram() {
    if (!Roll(conditions_.lossPercent)) return false;
    ++lost_;
    return true;
}

bool NetworkSimulator::Roll(double percent) {
    // The two ends are settled without a draw. In between, 2.5 percent passes for draws below
    // 25000.
    if (percent <= 0) return false;
    if (percent >= 100) return true;
    // In millionths, from the generator's raw output, so every library draws alike.
    return static_cast<double>(rng_() % 1000000u) < percent * 10000.0;
}

std::int64_t NetworkSimulator::Delay() {
    std::int64_t delay = std::max(conditions_.latencyMs, 0);
    if (conditions_.jitterMs > 0) {
        // The span includes both ends: a jitter of 10 gives 21 values, offsets -10 to 10.
        const auto span = static_cast<std::uint32_t>(2 * conditions_.jitterMs + 1);
        delay += static_cast<std::int64_t>(rng_() % span) - conditions_.jitterMs;
    }
    // Jitter above the latency could otherwise deliver a message before it was sent.
    return std::max<std::int64_t>(delay, 0);
}

void NetworkSimulator::Push(std::span<const std::uint8_t> bytes, bool reliable, std::int64_t at) {
    Packet p{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), reliable, at, seq_++};
    auto pos = std::upper_bound(queue_.begin(), queue_.end(), p, [](const Packet& a, const Packet& b) {
        return a.deliverAtMs != b.deliverAtMs ? a.deliverAtMs < b.deliverAtMs : a.seq < b.seq;
    });
    queue_.insert(pos, std::move(p));
}

void NetworkSimulator::Send(std::span<const std::uint8_t> bytes, bool reliable, std::int64_t nowMs) {
    ++sent_;
    if (conditions_.perfect()) {
        Push(bytes, reliable, nowMs);
        if (reliable) lastReliableMs_ = std::max(lastReliableMs_, nowMs);
        return;
    }
    if (reliable) {
        std::int64_t at = nowMs;
        // With 40 ms latency and a 50 ms resend wait, a lost attempt adds 130 ms. At most 15
        // losses are drawn, so even at 100 percent the message arrives.
        for (int attempt = 1; attempt < kMaxReliableAttempts && Roll(conditions_.lossPercent); ++attempt) {
            ++lost_;
            at += 2 * std::max(conditions_.latencyMs, 0) + std::max(conditions_.resendMs, 0);
        }
        at += Delay();
        at = std::max(at, lastReliableMs_);
        lastReliableMs_ = at;
        Push(bytes, true, at);
        return;
    }
    if (Roll(conditions_.lossPercent)) {
        ++lost_;
        return;
    }
    Push(bytes, false, nowMs + Delay());
    // The copy draws its own delay, so it may arrive ahead of the first.
    if (Roll(conditions_.duplicatePercent)) {
        ++duplicated_;
        Push(bytes, false, nowMs + Delay());
    }
}

std::optional<NetworkSimulator::Packet> NetworkSimulator::Receive(std::int64_t nowMs) {
    if (queue_.empty() || queue_.front().deliverAtMs > nowMs) return std::nullopt;
    Packet p = std::move(queue_.front());
    queue_.pop_front();
    return p;
}

std::optional<std::int64_t> NetworkSimulator::NextDeliveryMs() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().deliverAtMs;
}

}  // namespace kestrel
