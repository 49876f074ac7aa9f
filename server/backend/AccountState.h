#pragma once
#include "data/GSAuthenticateData.h"
#include "data/GSBoxData.h"
#include "data/GSDailyReward.h"
#include "data/GSMasteryCheckPointData.h"
#include "data/GSUserData.h"
#include "data/GsHeroData.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrel::backend {

// Everything the server keeps about one account. It is stored in parts (see StoredAccount), so
// that a request rewrites only the parts it changed.
struct AccountState {
    GSUserData user;
    std::vector<GsHeroData> heroes;
    std::vector<GSBoxData> boxes;           // the three slots
    std::vector<GSCheckPointData> leagues;  // reached league points (server numbering)
    std::vector<GSMasteryCheckPointData> mastery;
    GSDailyReward daily;
    std::vector<int> pendingBoxes;  // boxes bought or won and not yet opened
    std::int64_t trophiesChangedAt = 0;

    GsHeroData* FindHero(int heroId);
    GSCheckPointData* FindLeaguePoint(int pointId);
    GSMasteryCheckPointData& MasteryOf(int heroId);
    GSAuthenticateData Snapshot() const;
};
KESTREL_RECORD(AccountState, user, heroes, boxes, leagues, mastery, daily, pendingBoxes, trophiesChangedAt)

// An account's state as loaded from its stored parts (each the JSON of one member of
// AccountState but trophiesChangedAt, which the account's row holds), remembering what each
// loaded part held so that only changed parts are written back.
class StoredAccount {
public:
    // The part names, in the order of AccountState's members.
    static const std::vector<std::string>& AllParts();

    // A new account: every part is written at the first save.
    explicit StoredAccount(AccountState state);
    // From stored part texts: `loaded` names the parts asked for (empty = all); a part asked for
    // and missing keeps its default. A part not asked for is never written back.
    // Throws json::JsonError when a text is not the part's JSON.
    StoredAccount(const std::map<std::string, std::string>& parts, std::int64_t trophiesChangedAt,
                  const std::vector<std::string>& loaded = {});

    AccountState state;

    // The parts that differ from what was loaded (all, for a new account), each as its JSON
    // text; afterwards they count as stored.
    std::vector<std::pair<std::string, std::string>> TakeChangedParts();

private:
    std::map<std::string, nlohmann::json> stored_;  // loaded parts as they were stored
    std::vector<std::string> loaded_;
};

}  // namespace kestrel::backend
