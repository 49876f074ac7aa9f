#pragma once
// Trophy leaderboards: the global one and one per country (top 100).
#include "data/GSLeaderboardData.h"
#include "foundation/SingletonComponent.h"
#include "gameserver/GSRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class GSLeaderboardMgrAPI : public SingletonComponent<GSLeaderboardMgrAPI> {
public:
    static constexpr const char* GLOBAL_LEADERBOARD = "LEADERBOARD_TROPHIES";
    static constexpr int kEntryCount = 100;

    using Rows = std::vector<GSLeaderboardData>;

    void Initiate() override;
    // "HIGH_TROPHIES"; the reply is only logged.
    void UpdateGlobalLeaderboard(std::int32_t trophies);
    // "ZAWE" with the country code; the reply is only logged.
    void UpdateLocalLeaderboard(const std::string& country, std::int32_t trophies);
    // Error replies end with the log; otherwise the rows (possibly none) are passed on.
    void GetGlobalLeaderboard(GSRequest::Callback<Rows> callback);
    void GetLocalLeaderboard(const std::string& country, GSRequest::Callback<Rows> callback);

    // "ZAMU.country.{0}" with the country code.
    static std::string LocalShortCode(const std::string& country);

private:
    void Read(const std::string& shortCode, GSRequest::Callback<Rows> callback);
};

}  // namespace kestrel
