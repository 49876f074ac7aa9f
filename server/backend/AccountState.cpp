/*
 * Finds entries in a player's account, copies it into the authentication reply, and splits it into
 * named JSON parts for storage. A stored account is built from such parts, its state is then
 * edited directly, and TakeChangedParts compares it with the JSON last seen to return just the
 * parts that differ.
 */
#include "server/backend/AccountState.h"

namespace kestrel::backend {

GsHeroData* AccountState::FindHero(int heroId) {
    for (GsHeroData& h : heroes)
        if (h.index == heroId) return &h;
    return nullptr;
}

GSCheckPointData* AccountState::FindLeaguePoint(int pointId) {
    for (GSCheckPointData& p : leagues)
        if (p.pointId == pointId) return &p;
    return nullptr;
}

GSMasteryCheckPointData& AccountState::MasteryOf(int heroId) {
    for (GSMasteryCheckPointData& m : mastery)
        if (m.heroId == heroId) return m;
    // Adding an entry can move the vector, so references from earlier calls may no longer be used.
    mastery.push_back(GSMasteryCheckPointData{heroId, {}});
    return mastery.back();
}

GSAuthenticateData AccountState::Snapshot() const {
    GSAuthenticateData d;
    d.userData = user;
    d.heroesData = heroes;
    d.leaguesData = leagues;
    d.heroesLeague = mastery;
    d.boxesData = boxes;
    d.dailyReward = daily;
    d.pendingBoxes.assign(pendingBoxes.begin(), pendingBoxes.end());
    return d;
}

const std::vector<std::string>& StoredAccount::AllParts() {
    static const std::vector<std::string> parts = {"user",    "heroes", "boxes",       "leagues",
                                                   "mastery", "daily",  "pendingBoxes"};
    return parts;
}

// Nothing is recorded as stored, so the first TakeChangedParts returns all seven parts.
StoredAccount::StoredAccount(AccountState s) : state(std::move(s)), loaded_(AllParts()) {}

StoredAccount::StoredAccount(const std::map<std::string, std::string>& parts, std::int64_t trophiesChangedAt,
                             const std::vector<std::string>& loaded)
    : loaded_(loaded.empty() ? AllParts() : loaded) {
    nlohmann::json whole = nlohmann::json::object();
    for (const std::string& name : loaded_) {
        auto it = parts.find(name);
        // A missing part stays out of stored_ too, so the first TakeChangedParts returns it even
        // if nobody edited it.
        if (it == parts.end()) continue;
        nlohmann::json value = json::Parse(it->second);
        whole[name] = value;
        stored_.emplace(name, std::move(value));
    }
    whole["trophiesChangedAt"] = trophiesChangedAt;
    state = json::FromJson<AccountState>(whole);
}

std::vector<std::pair<std::string, std::string>> StoredAccount::TakeChangedParts() {
    const nlohmann::json now = state;
    std::vector<std::pair<std::string, std::string>> changed;
    // Edits to parts that were not loaded are not reported.
    for (const std::string& name : loaded_) {
        const nlohmann::json& value = now.at(name);
        auto it = stored_.find(name);
        if (it != stored_.end() && it->second == value) continue;
        changed.emplace_back(name, value.dump());
        // The new value now counts as stored, so a second call without edits returns nothing; the
        // caller must not drop the result.
        stored_[name] = value;
    }
    return changed;
}

}  // namespace kestrel::backend
