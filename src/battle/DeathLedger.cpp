#include "battle/DeathLedger.h"

#include <algorithm>

namespace kestrel {

void DeathLedger::SetRanking(int value) {
    ranking_ = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

std::optional<std::uint8_t> DeathLedger::Number(int dierId) {
    if (announced_.count(dierId) || numbered_.count(dierId)) return std::nullopt;
    // Deaths numbered here whose announcement has not come back yet already hold the ranks
    // just below the counter.
    const auto inFlight =
        std::count_if(numbered_.begin(), numbered_.end(), [this](int d) { return announced_.count(d) == 0; });
    numbered_.insert(dierId);
    return static_cast<std::uint8_t>(std::max<long>(static_cast<long>(ranking_) - inFlight, 0));
}

bool DeathLedger::Announce(int dierId) {
    if (!announced_.insert(dierId).second) return false;
    pending_.erase(dierId);
    return true;
}

}  // namespace kestrel
