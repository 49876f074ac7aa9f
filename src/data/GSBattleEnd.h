#pragma once
#include "platform/base/Json.h"
#include "data/GSBoxData.h"
#include "data/GSCheckPointData.h"
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// What a battle earned. isEmpty is client-side only.
struct GSBattleEnd {
    bool isEmpty = true;
    std::int32_t coin = 0;
    std::int32_t trophies = 0;
    std::int32_t star = 0;
    std::vector<GSCheckPointData> heroesLeague;  // the played hero's mastery points
    std::vector<GSCheckPointData> leaguesData;
    GSBoxData boxDetail;
};
KESTREL_RECORD(GSBattleEnd, isEmpty, coin, trophies, star, heroesLeague, leaguesData, boxDetail)

}  // namespace kestrel
