/*
 * Gathers a player's state in one answer: the user data, then lists for heroes, league
 * checkpoints, mastery checkpoints by hero and boxes. It has no status code.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSBoxData.h"
#include "data/GSMasteryCheckPointData.h"
#include "data/GSUserData.h"
#include "data/GsHeroData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseGetPlayerData {
    GSUserData userData;
    std::vector<GsHeroData> heroesData;
    std::vector<GSCheckPointData> leaguesData;
    std::vector<GSMasteryCheckPointData> heroesLeague;
    std::vector<GSBoxData> boxesData;
};
KESTREL_RECORD(ResponseGetPlayerData, userData, heroesData, leaguesData, heroesLeague, boxesData)

}  // namespace kestrel
