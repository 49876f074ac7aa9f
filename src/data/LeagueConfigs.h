#pragma once
#include "data/CheckPoint.h"
#include "data/GSCheckPointData.h"
#include "data/LeagueDataModel.h"
#include "platform/base/Json.h"

#include <string>
#include <vector>

namespace kestrel {

// The leagues and the league track (content/leagues.json).
struct LeagueConfigs {
    std::vector<LeagueDataModel> leagueConfigs;
    std::vector<CheckPoint> checkPoints;

    void Validate(const std::string& file) const;

    const std::vector<CheckPoint>& CheckPoints() const { return checkPoints; }
    bool TryGetCheckPoint(int index, CheckPoint& out) const;
    void AddGSData(const std::vector<GSCheckPointData>& data);
    void AddGSData(const GSCheckPointData& data);
    // The league's available items; false outside 1..count.
    bool TryGetItems(int league, std::vector<AvailableItemInLeague>& out) const;
    std::string GetLeagueColor(int league) const;
    // The points of one league (counted from 0), in track order.
    std::vector<CheckPoint> GetCheckPoints(int leagueId) const;
    void InitiateData();
    // League number (from 1) reached with these trophies.
    int LeagueForTrophies(int trophies) const;
};
KESTREL_RECORD(LeagueConfigs, leagueConfigs, checkPoints)

}  // namespace kestrel
