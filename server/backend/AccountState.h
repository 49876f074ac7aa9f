#pragma once
#include "data/GSAuthenticateData.h"
#include "data/GSBoxData.h"
#include "data/GSDailyReward.h"
#include "data/GSMasteryCheckPointData.h"
#include "data/GSUserData.h"
#include "data/GsHeroData.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <vector>

namespace kestrel::backend {

// Everything the server keeps about one account, stored as one JSON document per account.
struct AccountState {
    GSUserData user;
    std::vector<GsHeroData> heroes;
    std::vector<GSBoxData> boxes;               // the three slots
    std::vector<GSCheckPointData> leagues;      // reached league points (server numbering)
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

}  // namespace kestrel::backend
