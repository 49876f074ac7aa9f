#include "battle/DeathLedger.h"

#include <algorithm>

namespace kestrel {

void DeathLedger::SetRanking(int value) {
    ranking_ = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

int DeathLedger::Living(const std::vector<int>& characters) const {
    const std::set<int> distinct(characters.begin(), characters.end());
    return static_cast<int>(std::count_if(distinct.begin(), distinct.end(), [this](int id) {
        return announced_.count(id) == 0 && numbered_.count(id) == 0;
    }));
}

std::optional<std::uint8_t> DeathLedger::Number(int dierId, const std::vector<int>& characters) {
    if (announced_.count(dierId) || numbered_.count(dierId)) return std::nullopt;
    if (std::find(characters.begin(), characters.end(), dierId) == characters.end()) return std::nullopt;
    // Deaths numbered here whose announcement has not come back yet already hold the ranks
    // above this one.
    const int rank = Living(characters);
    numbered_.insert(dierId);
    return static_cast<std::uint8_t>(std::clamp(rank, 1, 255));
}

bool DeathLedger::Announce(int dierId) {
    if (!announced_.insert(dierId).second) return false;
    pending_.erase(dierId);
    return true;
}

}  // namespace kestrel
