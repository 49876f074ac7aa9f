/*
 * Keeps a table of a battle's characters and settles their ranks from the events of the room.
 * OnEvent feeds the table from lists, newcomers and owners' own words, notes reported deaths, and
 * hands the master's rank announcements to OnRank, after which CheckFinished looks for the end.
 * Once the battle is finished the table is settled, and only the announced winner is still
 * compared. Record can be taken at any point and gives the players' ranks so far.
 */
#include "server/relay/BattleReferee.h"

#include <nlohmann/json.hpp>

namespace kestrel::relay {

namespace {
// Leaves `out` unchanged unless element `i` exists and is read as a T.
template <class T>
bool Element(const Value::Array& a, std::size_t i, T& out) {
    if (i >= a.size()) return false;
    const T* v = a[i].Get<T>();
    if (!v) return false;
    out = *v;
    return true;
}
}  // namespace

// Entries in members_ stay when an actor leaves, so Record can still name its account; only
// present_ shrinks.
void BattleReferee::MemberEntered(int actor, const std::string& account, int hero) {
    members_[actor] = Member{account, hero};
    present_.insert(actor);
}

int BattleReferee::Standing() const {
    int n = 0;
    for (const auto& [id, c] : characters_) n += c.gone ? 0 : 1;
    return n;
}

// Moves the waiting entry with its flags and rank, so a death reported earlier still counts. Does
// nothing if none waits or the view id is already taken.
void BattleReferee::Bind(int viewId, int owner) {
    auto waiting = characters_.find(-owner);
    if (waiting == characters_.end() || characters_.count(viewId)) return;
    Character c = waiting->second;
    characters_.erase(waiting);
    characters_[viewId] = c;
    // The battle may have been won while the winner was still waiting, so its id has to follow the
    // move.
    if (winner_ == -owner) winner_ = viewId;
}

void BattleReferee::AddCharacter(int viewId, bool bot, int owner) {
    if (!bot) Bind(viewId, owner);
    // Binding comes first, so a player who waited is found here and not counted twice. A repeated
    // list does not revive a character that is gone, and ids of zero or less are refused because
    // negative keys mark waiting players.
    if (viewId <= 0 || characters_.count(viewId)) return;
    Character c;
    c.bot = bot;
    c.owner = bot ? 0 : owner;
    characters_[viewId] = c;
}

void BattleReferee::ReadList(const Value* data, bool bots, Stats& stats) {
    const std::string* text = data ? data->Get<std::string>() : nullptr;
    // With exceptions off, broken JSON yields a discarded value, which fails the object test below
    // and counts as a bad payload.
    const nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!j.is_object() || !j.contains("Items") || !j["Items"].is_array()) {
        ++stats.badPayloads;
        return;
    }
    for (const auto& item : j["Items"]) {
        if (!item.is_object()) continue;
        const int viewId = item.value("viewId", 0);
        const int actor = item.value("actorNumber", 0);
        // In a character list a bot carries its level (players 0) and its hero as the actor.
        const bool bot = bots || item.value("heroLevel", 0) > 0;
        AddCharacter(viewId, bot, actor);
    }
}

BattleReferee::Outcome BattleReferee::OnEvent(int sender, int master, std::uint8_t code, const Value* data,
                                              std::int64_t nowMs, Stats& stats) {
    Outcome outcome;
    if (finished_) {
        if (code == kEnd) {
            const std::int16_t* winner = data ? data->Get<std::int16_t>() : nullptr;
            // A winner still waiting for its view id is matched by owner, the id divided by 1000:
            // with winner_ at -3, an announced 3001 gives 3, and Bind turns winner_ into 3001
            // before the comparison.
            if (winner && winner_ < 0 && *winner / 1000 == -winner_) Bind(*winner, -winner_);
            if (!winner || *winner != winner_) ++stats.falseWinners;
        }
        return outcome;
    }
    const bool fromMaster = sender == master;
    switch (code) {
        case kStart:
            // A second start is ignored, so it cannot move the start time.
            if (fromMaster && !started_) {
                started_ = true;
                startedAtMs_ = nowMs;
            }
            break;
        case kPlayerList:
        case kSpawnBots:
            if (fromMaster) ReadList(data, code == kSpawnBots, stats);
            break;
        case kNewJoined: {
            const Value::Array* a = data ? data->Get<Value::Array>() : nullptr;
            std::int32_t actor = 0, viewId = 0;
            if (!fromMaster) break;
            if (!a || !Element(*a, 0, actor) || !Element(*a, 1, viewId)) {
                ++stats.badPayloads;
                break;
            }
            AddCharacter(viewId, false, actor);
            break;
        }
        case kInstantiated: {
            // The owner's word that its character is in the battle (the master's own hero is
            // in no list it sends).
            const std::int32_t* actor = data ? data->Get<std::int32_t>() : nullptr;
            // A member can speak only for its own character.
            if (!actor || *actor != sender) break;
            bool known = false;
            // If a list already named this player's character, a waiting entry would count the
            // player twice.
            for (const auto& [id, c] : characters_) known = known || (!c.bot && c.owner == sender);
            if (!known) {
                Character c;
                c.owner = sender;
                characters_[-sender] = c;
            }
            break;
        }
        case kMasterOnPlayerDead: {
            const Value::Array* a = data ? data->Get<Value::Array>() : nullptr;
            std::int16_t killer = 0, dier = 0;
            if (!a || !Element(*a, 0, killer) || !Element(*a, 1, dier)) {
                ++stats.badPayloads;
                break;
            }
            // The death may arrive before any list has named this view id; the owner is then taken
            // from it, 2001 giving actor 2.
            if (!characters_.count(dier)) Bind(dier, dier / 1000);
            auto it = characters_.find(dier);
            // Only a character's owner can say it died.
            if (it != characters_.end() && !it->second.bot && it->second.owner == sender)
                it->second.reported = true;
            break;
        }
        case kHasPlayerDead:
            if (!fromMaster) {
                ++stats.ranksNotMaster;
                break;
            }
            outcome = OnRank(master, data, stats);
            // Runs after a refused rank too, since that may also have taken out the last but one.
            CheckFinished(outcome, nowMs);
            break;
        case kEnd:
            // The last one standing is found when the count falls to one; an end announced
            // earlier names a winner the count does not show.
            ++stats.falseWinners;
            break;
        default:
            break;
    }
    return outcome;
}

BattleReferee::Outcome BattleReferee::OnRank(int master, const Value* data, Stats& stats) {
    Outcome outcome;
    const Value::Array* a = data ? data->Get<Value::Array>() : nullptr;
    std::int16_t killer = 0, dier = 0;
    std::uint8_t rank = 0;
    if (!a || !Element(*a, 0, killer) || !Element(*a, 1, dier) || !Element(*a, 2, rank)) {
        ++stats.badPayloads;
        return outcome;
    }
    if (!characters_.count(dier)) Bind(dier, dier / 1000);
    auto it = characters_.find(dier);
    if (it == characters_.end()) {
        ++stats.ranksUnknown;
        return outcome;
    }
    Character& c = it->second;
    if (c.gone) {
        ++stats.ranksTwice;
        return outcome;
    }
    // Counted before the dier is marked gone, because its rank includes itself: with 4 standing it
    // must be 4, and the next one 3.
    const int standing = Standing();
    c.gone = true;
    // The owner's report has to come before the rank. Once the character is gone, a repeated
    // announcement ends at ranksTwice, and its rank stays 0.
    if (!c.bot && !c.reported && c.owner != master && present_.count(c.owner)) {
        ++stats.ranksNotDead;
        return outcome;
    }
    if (rank != standing) {
        ++stats.ranksOutOfOrder;
        return outcome;
    }
    ++stats.ranksAccepted;
    c.rank = rank;
    if (!c.bot) outcome.rankedActor = c.owner;
    return outcome;
}

// Ends a started battle when at most one character stands: after rank 2 is accepted with two
// standing, the other gets rank 1. If none is left, winner_ stays 0.
void BattleReferee::CheckFinished(Outcome& outcome, std::int64_t nowMs) {
    if (!started_ || finished_) return;
    const int standing = Standing();
    if (standing > 1) return;
    for (auto& [id, c] : characters_) {
        if (c.gone) continue;
        // The winner is marked gone as well, so Standing() returns 0 once the battle is over.
        c.gone = true;
        c.rank = 1;
        winner_ = id;
    }
    finished_ = true;
    endedAtMs_ = nowMs;
    outcome.finished = true;
}

trust::BattleRecord BattleReferee::Record(std::int64_t nowMs) const {
    trust::BattleRecord r;
    r.battleId = battleId_;
    r.room = room_;
    r.startedAt = startedAtMs_;
    // Until the battle ends, the record closes at the time of the call and is not final.
    r.endedAt = finished_ ? endedAtMs_ : nowMs;
    r.final = finished_;
    for (const auto& [id, c] : characters_) {
        if (c.bot) continue;
        trust::BattleRecord::Player p;
        p.actor = c.owner;
        if (auto m = members_.find(c.owner); m != members_.end()) {
            p.account = m->second.account;
            p.hero = m->second.hero;
        }
        // 0 here means that no rank was accepted for this player.
        p.rank = c.rank;
        r.players.push_back(std::move(p));
    }
    return r;
}

}  // namespace kestrel::relay
