#pragma once
// The battle's count of the living and its numbered deaths, apart from the world and the
// network; the conductor (GameManager) keeps one and sends what it decides.
//
// The master numbers each death once: the rank is the living count less the deaths it
// numbered whose announcement has not come back yet, so deaths in one frame take distinct
// ranks. Every client counts an announced death once, whoever numbered it (a new master
// may number a death the old one announced already), and keeps its own deaths' reports
// until their announcement comes, to hand them to a new master. The winner is due when at
// most one is left in a running battle, once.
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace kestrel {

class DeathLedger {
public:
    // The living count (0..255).
    int Ranking() const { return ranking_; }
    void SetRanking(int value);

    // Numbered by this client as master (its announcement may still be on its way).
    bool NumberedHere(int dierId) const { return numbered_.count(dierId) != 0; }
    // The master's rank for this death, or nothing when it was numbered or announced already.
    std::optional<std::uint8_t> Number(int dierId);
    // An announcement arrived: false when this dier was announced before (nothing to do).
    // Its report stops waiting; the living count is the caller's to lower.
    bool Announce(int dierId);
    bool Announced(int dierId) const { return announced_.count(dierId) != 0; }

    // A death of this client's own character, waiting for its announcement.
    void Report(int killerId, int dierId) { pending_[dierId] = killerId; }
    // dier -> killer.
    const std::map<int, int>& PendingReports() const { return pending_; }

    bool WinnerDue(bool playing) const { return ranking_ <= 1 && playing && !finished_; }
    bool Finished() const { return finished_; }
    void SetFinished() { finished_ = true; }

private:
    std::uint8_t ranking_ = 0;
    bool finished_ = false;
    std::set<int> announced_;  // diers numbered by a master (seen announced)
    std::set<int> numbered_;   // diers this client numbered as master
    std::map<int, int> pending_;
};

}  // namespace kestrel
