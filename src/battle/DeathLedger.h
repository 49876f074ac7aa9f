#pragma once
// The battle's count of the living and its numbered deaths, apart from the world and the
// network; the conductor (GameManager) keeps one and sends what it decides.
//
// The master numbers each death once: the rank is the number of characters it knows in the
// battle that are neither announced dead nor numbered by it already, the dier included, so
// deaths in one frame take distinct ranks and a character that came after the start (its
// owner's scene loaded late) holds a rank like the others. Every client counts an announced
// death once, whoever numbered it (a new master may number a death the old one announced
// already), takes the living count from its rank (rank - 1: the master's count, not its
// own, which may have missed a late character), and keeps its own deaths' reports until
// their announcement comes, to hand them to a new master. The winner is due when at most
// one is left in a running battle, once.
#include "battle/DamageSource.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kestrel {

class DeathLedger {
public:
    // The living count (0..255).
    int Ranking() const { return ranking_; }
    void SetRanking(int value);

    // Numbered by this client as master (its announcement may still be on its way).
    bool NumberedHere(int dierId) const { return numbered_.count(dierId) != 0; }
    // The master's rank for this death among `characters` (every character it knows in the
    // battle), or nothing when it was numbered or announced already or is not among them.
    std::optional<std::uint8_t> Number(int dierId, const std::vector<int>& characters);
    // Of `characters`, those neither announced dead nor numbered here.
    int Living(const std::vector<int>& characters) const;
    // An announcement arrived: false when this dier was announced before (nothing to do).
    // Its report stops waiting; the living count is the caller's to lower. The killer and
    // rank are kept for members that missed the announcement (History).
    bool Announce(int dierId, const DamageSource& source = {}, int rank = 0);
    bool Announced(int dierId) const { return announced_.count(dierId) != 0; }

    // A death of this client's own character, waiting for its announcement.
    void Report(const DamageSource& source, int dierId) { pending_[dierId] = source; }
    // dier -> what killed it.
    const std::map<int, DamageSource>& PendingReports() const { return pending_; }
    // Deaths numbered here whose announcement never came (this client lost its connection
    // as master, and a new master numbers on): forgotten, so they do not hold ranks here.
    void ForgetUnannounced();

    struct Death {
        int killerId = 0;
        int dierId = 0;
        int rank = 0;
        DamageSource source;
    };
    // Every announced death in the order of its rank, highest (the first to die) first.
    std::vector<Death> History() const;

    bool WinnerDue(bool playing) const { return ranking_ <= 1 && playing && !finished_; }
    bool Finished() const { return finished_; }
    void SetFinished() { finished_ = true; }

private:
    std::uint8_t ranking_ = 0;
    bool finished_ = false;
    std::set<int> announced_;  // diers numbered by a master (seen announced)
    std::set<int> numbered_;   // diers this client numbered as master
    std::map<int, DamageSource> pending_;
    std::map<int, Death> history_;  // by dier
};

}  // namespace kestrel
