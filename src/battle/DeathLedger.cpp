/*
 * Keeps each death in up to three states: reported and waiting, numbered by this client as master,
 * and announced. Number reserves a rank, Announce makes the death final, and ForgetUnannounced
 * gives back reservations that were never confirmed. Living leaves out both reserved and announced
 * diers, which keeps ranks distinct while announcements travel.
 */
#include "battle/DeathLedger.h"

#include <algorithm>

namespace kestrel {

void DeathLedger::SetRanking(int value) {
    ranking_ = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

int DeathLedger::Living(const std::vector<int>& characters) const {
    // The set makes an id listed twice count once.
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
    // Marked only after counting, so the dier is included: of 10 living, the first gets rank 10
    // and the next 9.
    numbered_.insert(dierId);
    return static_cast<std::uint8_t>(std::clamp(rank, 1, 255));
}

bool DeathLedger::Announce(int dierId, const DamageSource& source, int rank) {
    // A repeated announcement stops here and keeps the first source and rank.
    if (!announced_.insert(dierId).second) return false;
    pending_.erase(dierId);
    history_[dierId] = Death{source.dealerId, dierId, rank, source};
    return true;
}

void DeathLedger::ForgetUnannounced() {
    for (auto it = numbered_.begin(); it != numbered_.end();) {
        if (announced_.count(*it))
            ++it;
        else
            it = numbered_.erase(it);
    }
}

std::vector<DeathLedger::Death> DeathLedger::History() const {
    std::vector<Death> out;
    for (const auto& [dier, death] : history_) out.push_back(death);
    std::stable_sort(out.begin(), out.end(), [](const Death& a, const Death& b) { return a.rank > b.rank; });
    return out;
}

}  // namespace kestrel
