#pragma once
#include "data/BoxCoin.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// One kind of box. Times are Unix seconds; the caller passes the current time.
struct BoxData {
    int boxId = 0;
    int boxType = 0;
    float heroCardRate = 0;
    float timeToOpen = 0;  // minutes
    int gemToOpen = 0;
    int price = 0;
    int heroCardAmount = 0;
    std::vector<BoxCoin> coins;
    std::string sprite;

    // Seconds left on a countdown that started at `countdown` (0 = not started: the full time,
    // whole minutes). Zero or less once the box is ready.
    double GetOpenTime(std::int64_t countdown, std::int64_t now) const;
    // Gem price to open now: gemToOpen before the countdown, then max(1, ceil(gemToOpen x r)) with r
    // the share of the countdown still to run, so starting a countdown never raises the price.
    int GetOpenGem(std::int64_t countdown, std::int64_t now) const;
    // The countdown has started and run out.
    bool IsReady(std::int64_t countdown, std::int64_t now) const;
    // A countdown span as shown: "{d}d{h}h" from a day on, "{h}h{m}m" above zero, "{m}m{s}s" once
    // run out (0m0s). Whole days are kept: the 24-hour box reads 1d0h, not 0h0m.
    static std::string TimeText(double seconds);
    // Coin range text of a league (1-based); empty when the box has no entry for it.
    std::string GetOpenCoin(int leagueId) const;
    // Coin range of a league, clamped to the table's ends (nullptr when there is none).
    const BoxCoin* CoinsForLeague(int leagueId) const;
};
KESTREL_RECORD(BoxData, boxId, boxType, heroCardRate, timeToOpen, gemToOpen, price, heroCardAmount, coins,
               sprite)

}  // namespace kestrel
