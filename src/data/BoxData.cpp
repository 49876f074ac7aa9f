#include "data/BoxData.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace kestrel {

std::string BoxCoin::GetCoin() const {
    if (minCoin == maxCoin) return fmt::format("{0}", minCoin);
    return fmt::format("{0}-{1}", minCoin, maxCoin);
}

double BoxData::GetOpenTime(std::int64_t countdown, std::int64_t now) const {
    if (countdown == 0) return std::trunc(timeToOpen) * 60.0;
    return static_cast<double>(countdown) + static_cast<double>(timeToOpen) * 60.0 - static_cast<double>(now);
}

int BoxData::GetOpenGem(std::int64_t countdown, std::int64_t now) const {
    if (countdown == 0) return gemToOpen;
    double r = timeToOpen > 0 ? (GetOpenTime(countdown, now) / 60.0) / timeToOpen : 0.0;
    r = std::clamp(r, 0.0, 1.0);
    return static_cast<int>(static_cast<double>(gemToOpen) * r + 1.0);
}

bool BoxData::IsReady(std::int64_t countdown, std::int64_t now) const {
    return countdown != 0 && GetOpenTime(countdown, now) <= 0.0;
}

std::string BoxData::GetOpenCoin(int leagueId) const {
    if (leagueId < 1 || leagueId > static_cast<int>(coins.size())) return {};
    return coins[leagueId - 1].GetCoin();
}

const BoxCoin* BoxData::CoinsForLeague(int leagueId) const {
    if (coins.empty()) return nullptr;
    int i = std::clamp(leagueId, 1, static_cast<int>(coins.size())) - 1;
    return &coins[i];
}

}  // namespace kestrel
