/*
 * Answers questions about the leagues and their checkpoint track, and merges server progress into
 * that track. League numbers passed to TryGetItems and GetLeagueColor count from 1, while a
 * checkpoint's leagueId counts from 0, so league 1 is leagueConfigs[0] and goes with leagueId 0.
 * Work on the points themselves is handed to CheckPointTrack.
 */
#include "data/LeagueConfigs.h"

#include "data/CheckPointTrack.h"
#include "data/ContentError.h"

#include <fmt/format.h>

namespace kestrel {

void LeagueConfigs::Validate(const std::string& file) const {
    if (leagueConfigs.empty()) throw ContentError(file + ": leagueConfigs is empty");
    // Equal thresholds pass; only a drop from one league to the next is refused.
    for (std::size_t i = 1; i < leagueConfigs.size(); ++i)
        if (leagueConfigs[i].totalTrophiesRequire < leagueConfigs[i - 1].totalTrophiesRequire)
            throw ContentError(fmt::format("{0}: leagueConfigs[{1}].totalTrophiesRequire: falls below the previous league", file, i));
    CheckPointTrack::Validate(checkPoints, file + ": checkPoints");
    for (std::size_t k = 0; k < checkPoints.size(); ++k)
        if (checkPoints[k].leagueId < 0 || checkPoints[k].leagueId >= static_cast<int>(leagueConfigs.size()))
            throw ContentError(fmt::format("{0}: checkPoints[{1}].leagueId: no such league", file, k));
}

bool LeagueConfigs::TryGetCheckPoint(int index, CheckPoint& out) const {
    return CheckPointTrack::TryGet(checkPoints, index, out);
}

void LeagueConfigs::AddGSData(const std::vector<GSCheckPointData>& data) { CheckPointTrack::Merge(checkPoints, data); }

void LeagueConfigs::AddGSData(const GSCheckPointData& data) { CheckPointTrack::Merge(checkPoints, {data}); }

bool LeagueConfigs::TryGetItems(int league, std::vector<AvailableItemInLeague>& out) const {
    if (league < 1 || league > static_cast<int>(leagueConfigs.size())) return false;
    out = leagueConfigs[league - 1].availables;
    return true;
}

std::string LeagueConfigs::GetLeagueColor(int league) const {
    if (league < 1 || league > static_cast<int>(leagueConfigs.size())) return {};
    return leagueConfigs[league - 1].backgroundColor;
}

std::vector<CheckPoint> LeagueConfigs::GetCheckPoints(int leagueId) const {
    std::vector<CheckPoint> result;
    for (const CheckPoint& p : checkPoints) {
        // For leagueIds 0, 0, 1, 1 and a request for 0, the result is both points of 0 and the
        // first of 1. The early stop relies on points ordered by leagueId.
        if (p.leagueId < leagueId) continue;
        result.push_back(p);
        if (p.leagueId > leagueId) break;  // the first point of the next league closes the list
    }
    return result;
}

void LeagueConfigs::InitiateData() { CheckPointTrack::Reset(checkPoints); }

int LeagueConfigs::LeagueForTrophies(int trophies) const {
    // Starting at 1 covers totals below every threshold. With thresholds 0, 100 and 300, 150
    // trophies give league 2.
    int league = 1;
    for (std::size_t i = 0; i < leagueConfigs.size(); ++i)
        if (trophies >= leagueConfigs[i].totalTrophiesRequire) league = static_cast<int>(i) + 1;
    return league;
}

}  // namespace kestrel
