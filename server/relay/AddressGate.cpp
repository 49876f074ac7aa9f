/*
 * Decides whether an address may open another connection, from its open count and a token bucket.
 * Admit first sweeps out idle entries, then refills the bucket and checks both limits; each
 * admitted connection needs one Release later.
 */
#include "server/relay/AddressGate.h"

#include <algorithm>

namespace kestrel::relay {

AddressGate::Verdict AddressGate::Admit(std::uint32_t address, std::int64_t nowMs) {
    Forget(nowMs);
    auto [it, fresh] = entries_.try_emplace(address);
    Entry& e = it->second;
    // A burst below 1 would never let a bucket reach the whole token a connect costs.
    const double burst = std::max(limits_.burst, 1.0);
    if (fresh) {
        e.tokens = burst;
        e.refilledMs = nowMs;
    } else if (limits_.perSecond > 0) {
        // At 10 per second, 250 ms add 2.5 tokens, capped at the burst.
        e.tokens = std::min(burst, e.tokens + double(nowMs - e.refilledMs) * limits_.perSecond / 1000.0);
        e.refilledMs = nowMs;
    }
    // Checked before the token is taken, so this refusal costs none.
    if (limits_.maxPeers > 0 && e.peers >= limits_.maxPeers) return Verdict::TooManyPeers;
    if (limits_.perSecond > 0) {
        if (e.tokens < 1.0) return Verdict::TooFast;
        e.tokens -= 1.0;
    }
    ++e.peers;
    return Verdict::Admit;
}

void AddressGate::Release(std::uint32_t address) {
    auto it = entries_.find(address);
    if (it != entries_.end() && it->second.peers > 0) --it->second.peers;
}

std::size_t AddressGate::PeersOf(std::uint32_t address) const {
    auto it = entries_.find(address);
    return it == entries_.end() ? 0 : it->second.peers;
}

void AddressGate::Forget(std::int64_t nowMs) {
    // Once a second: an address with no connection whose bucket is full again holds nothing.
    if (nowMs - lastSweepMs_ < 1000) return;
    lastSweepMs_ = nowMs;
    const double burst = std::max(limits_.burst, 1.0);
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& e = it->second;
        const double refill =
            limits_.perSecond > 0 ? double(nowMs - e.refilledMs) * limits_.perSecond / 1000.0 : burst;
        // A fresh entry would start equally full, so erasing loses nothing.
        if (e.peers == 0 && e.tokens + refill >= burst)
            it = entries_.erase(it);
        else
            ++it;
    }
}

}  // namespace kestrel::relay
