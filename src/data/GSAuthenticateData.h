#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "data/GSBoxData.h"
#include "data/GSDailyReward.h"
#include "data/GSMasteryCheckPointData.h"
#include "data/GSUserData.h"
#include "data/GsHeroData.h"
#include "platform/base/Json.h"

namespace kestrel {

// The account snapshot of an authentication reply.
struct GSAuthenticateData {
    GSUserData userData;
    std::vector<GsHeroData> heroesData;
    std::vector<GSCheckPointData> leaguesData;
    std::vector<GSMasteryCheckPointData> heroesLeague;
    std::vector<GSBoxData> boxesData;
    GSDailyReward dailyReward;
    // Boxes bought or won that were never opened (an "OPEN_BOX" after the purchase or claim
    // failed): the lobby opens them with their plain ids after signing in.
    std::vector<std::int32_t> pendingBoxes;
};
KESTREL_RECORD(GSAuthenticateData, userData, heroesData, leaguesData, heroesLeague, boxesData, dailyReward,
               pendingBoxes)

}  // namespace kestrel
