#pragma once
#include "platform/base/Json.h"
#include "data/GSBoxData.h"
#include "data/GSDailyReward.h"
#include "data/GSMasteryCheckPointData.h"
#include "data/GSUserData.h"
#include "data/GsHeroData.h"
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// The account snapshot of an authentication reply.
struct GSAuthenticateData {
    GSUserData userData;
    std::vector<GsHeroData> heroesData;
    std::vector<GSCheckPointData> leaguesData;
    std::vector<GSMasteryCheckPointData> heroesLeague;
    std::vector<GSBoxData> boxesData;
    GSDailyReward dailyReward;
};
KESTREL_RECORD(GSAuthenticateData, userData, heroesData, leaguesData, heroesLeague, boxesData, dailyReward)

}  // namespace kestrel
