#pragma once
// Who may connect, per address: at most `maxPeers` connections from one address at once and
// connects at a steady `perSecond` with bursts up to `burst` (a token bucket). Time is passed in.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace kestrel::relay {

struct AddressLimits {
    std::size_t maxPeers = 32;  // 0: no cap
    double perSecond = 10;      // 0: no rate limit
    double burst = 20;
};

class AddressGate {
public:
    using Limits = AddressLimits;
    enum class Verdict { Admit, TooManyPeers, TooFast };

    explicit AddressGate(Limits limits = {}) : limits_(limits) {}

    // A new connection from `address`; Admit counts it (Released later), anything else does not.
    Verdict Admit(std::uint32_t address, std::int64_t nowMs);
    // A connection that was admitted has gone.
    void Release(std::uint32_t address);
    std::size_t PeersOf(std::uint32_t address) const;
    // Addresses with state kept (bounded by those with connections or a recent connect).
    std::size_t tracked() const { return entries_.size(); }

private:
    struct Entry {
        std::size_t peers = 0;
        double tokens = 0;
        std::int64_t refilledMs = 0;
    };
    void Forget(std::int64_t nowMs);

    Limits limits_;
    std::unordered_map<std::uint32_t, Entry> entries_;
    std::int64_t lastSweepMs_ = 0;
};

}  // namespace kestrel::relay
