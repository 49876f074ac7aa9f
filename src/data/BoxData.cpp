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
    // Whole seconds, so a price on an exact fraction of the time (half way: half the gems) is
    // not pushed up a gem by a rounding error in r.
    const std::int64_t total = std::llround(static_cast<double>(timeToOpen) * 60.0);
    if (total <= 0 || gemToOpen <= 0) return 1;
    const std::int64_t left = std::clamp<std::int64_t>(countdown + total - now, 0, total);
    const std::int64_t price = (static_cast<std::int64_t>(gemToOpen) * left + total - 1) / total;  // ceil
    return static_cast<int>(std::max<std::int64_t>(1, price));
}

std::string BoxData::TimeText(double seconds) {
    // Whole seconds toward zero, as a time span's parts are.
    const std::int64_t total = static_cast<std::int64_t>(std::trunc(seconds));
    if (seconds > 0) {
        const std::int64_t days = total / 86400, hours = total % 86400 / 3600, minutes = total % 3600 / 60;
        if (days > 0) return fmt::format("{0}d{1}h", days, hours);
        return fmt::format("{0}h{1}m", hours, minutes);
    }
    return "0m0s";  // run out: a ready box shows no negative time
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
