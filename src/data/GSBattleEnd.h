#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "data/GSBoxData.h"
#include "data/GSCheckPointData.h"
#include "platform/base/Json.h"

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
    // The rank the backend paid (its answer's "rank"; 0: it named none). Not part of the data.
    std::int32_t rank = 0;
};
KESTREL_RECORD(GSBattleEnd, isEmpty, coin, trophies, star, heroesLeague, leaguesData, boxDetail)

}  // namespace kestrel
