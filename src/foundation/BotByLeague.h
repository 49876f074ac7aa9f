#pragma once
// The heroes bots may play in one league.
#include "foundation/HeroType.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <vector>

namespace kestrel {

struct BotByLeague {
    std::int32_t leagueId = 0;
    std::int32_t maxLevelOfBot = 0;  // authored, not read by the game
    std::vector<HeroType> bots;
};

KESTREL_RECORD(BotByLeague, leagueId, maxLevelOfBot, bots)

}  // namespace kestrel
