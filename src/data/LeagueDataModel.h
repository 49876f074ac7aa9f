/*
 * Describes one league: the items it makes available, the trophy total at which it is reached and
 * its background color.
 */
#pragma once
#include "data/AvailableItemInLeague.h"
#include "platform/base/Json.h"

#include <string>
#include <vector>

namespace kestrel {

struct LeagueDataModel {
    std::vector<AvailableItemInLeague> availables;
    int totalTrophiesRequire = 0;
    std::string backgroundColor;  // "#RRGGBB"
};
KESTREL_RECORD(LeagueDataModel, availables, totalTrophiesRequire, backgroundColor)

}  // namespace kestrel
