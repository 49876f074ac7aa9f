#pragma once
// Follows one room's battle through the game's own announcements and decides which ranks a
// record may hold. The master numbers each death with the count of characters still standing
// (the dier included); the referee keeps the same count from the character lists, bot lists
// and newcomers the master sends, and accepts a rank only when
//  - it comes from the master, for a character it knows and has not seen go already,
//  - a player's death was reported by the character's owner (or the owner is the master, or
//    has left the room, when the master ranks its hero out), and
//  - it equals the count of those standing.
// A refused announcement still takes the character out of the count (every client treats it
// as gone), so one bad announcement does not spoil the ranks after it. When one character is
// left in a started battle, it is the winner (rank 1) and the battle is over.
#include "platform/net/Value.h"
#include "server/trust/BattleRecord.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace kestrel::relay {

class BattleReferee {
public:
    // The game's event codes the referee reads.
    enum Code : std::uint8_t {
        kStart = 100,
        kEnd = 101,
        kSpawnBots = 102,
        kHasPlayerDead = 106,
        kMasterOnPlayerDead = 108,
        kPlayerList = 155,
        kInstantiated = 156,
        kNewJoined = 161,
    };

    struct Stats {
        std::uint64_t ranksAccepted = 0;
        std::uint64_t ranksNotDead = 0;     // a player whose owner never reported its death
        std::uint64_t ranksTwice = 0;       // a character ranked before
        std::uint64_t ranksOutOfOrder = 0;  // not the count of those standing
        std::uint64_t ranksUnknown = 0;     // a character in no list
        std::uint64_t ranksNotMaster = 0;   // announced by another member
        std::uint64_t falseWinners = 0;     // a winner announced that is not the last one standing
        std::uint64_t badPayloads = 0;      // an announcement that cannot be read
        std::uint64_t refused() const {
            return ranksNotDead + ranksTwice + ranksOutOfOrder + ranksUnknown + ranksNotMaster + falseWinners;
        }
    };

    struct Outcome {
        int rankedActor = 0;    // a player's rank was fixed: its owner's actor
        bool finished = false;  // the battle just ended
    };

    BattleReferee(std::string room, std::string battleId, std::int64_t createdAtMs)
        : room_(std::move(room)), battleId_(std::move(battleId)), startedAtMs_(createdAtMs) {}

    void MemberEntered(int actor, const std::string& account, int hero);
    void MemberLeft(int actor) { present_.erase(actor); }
    Outcome OnEvent(int sender, int master, std::uint8_t code, const Value* data, std::int64_t nowMs,
                    Stats& stats);

    // The account `actor` entered with (empty: unknown actor or none).
    std::string AccountOf(int actor) const {
        auto it = members_.find(actor);
        return it == members_.end() ? std::string() : it->second.account;
    }
    bool started() const { return started_; }
    bool finished() const { return finished_; }
    int Standing() const;
    // The players (not the bots) with the ranks accepted so far.
    trust::BattleRecord Record(std::int64_t nowMs) const;

private:
    struct Character {
        bool bot = false;
        int owner = 0;  // players: the owner's actor
        int rank = 0;   // accepted rank; 0: none
        bool gone = false;
        bool reported = false;
    };
    struct Member {
        std::string account;
        int hero = 0;
    };

    void AddCharacter(int viewId, bool bot, int owner);
    // A player's character known only from its owner's word (event 156) waits under -actor
    // until a list or an announcement names its view id.
    void Bind(int viewId, int owner);
    void ReadList(const Value* data, bool bots, Stats& stats);
    Outcome OnRank(int master, const Value* data, Stats& stats);
    void CheckFinished(Outcome& outcome, std::int64_t nowMs);

    std::string room_;
    std::string battleId_;
    std::int64_t startedAtMs_ = 0;
    std::int64_t endedAtMs_ = 0;
    bool started_ = false;
    bool finished_ = false;
    int winner_ = 0;
    std::map<int, Character> characters_;  // by view id
    std::map<int, Member> members_;        // every actor that entered, by actor number
    std::set<int> present_;
};

}  // namespace kestrel::relay
