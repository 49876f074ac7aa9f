#pragma once
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

// Coin range of a box in one league.
struct BoxCoin {
    int leagueId = 0;
    int minCoin = 0;
    int maxCoin = 0;

    // "120" when the range is one figure, else "100-150".
    std::string GetCoin() const;
};
KESTREL_RECORD(BoxCoin, leagueId, minCoin, maxCoin)

}  // namespace kestrel
