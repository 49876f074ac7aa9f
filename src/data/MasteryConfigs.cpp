/*
 * Keeps a checkpoint track per hero and merges server progress into it. FillFromText edits the
 * loaded lists, so it comes before OnInit, which copies them into a map keyed by hero type.
 * Lookups, merges and resets then work on the map's copies alone, so running OnInit again drops
 * merged progress.
 */
#include "data/MasteryConfigs.h"

#include "data/CheckPointTrack.h"
#include "data/ContentError.h"

#include <fmt/format.h>

namespace kestrel {

void MasteryConfigs::FillFromText(const nlohmann::json& text) {
    if (!text.is_object() || !text.contains("array")) return;
    // Converting before the loop means a bad record throws while the heroes' lists are still
    // unchanged.
    std::vector<CheckPoint> records = json::FromJson<std::vector<CheckPoint>>(text["array"]);
    for (MasteryCheckPoint& hero : masteryCheckPoints) {
        if (hero.checkPoints.empty()) {
            // Three records give four points: point 0 gets only its leagueId here, and records 0
            // to 2 fill points 1 to 3.
            hero.checkPoints.resize(records.size() + 1);
            hero.checkPoints[0].leagueId = hero.heroType;
        }
        // The second bound serves a hero with a shorter list of its own: with 3 points, only
        // records 0 and 1 are used.
        for (std::size_t j = 0; j < records.size() && j + 1 < hero.checkPoints.size(); ++j) {
            CheckPoint& p = hero.checkPoints[j + 1];
            p.pointId = records[j].pointId;
            p.rewardTypeId = records[j].rewardTypeId;
            p.rewardValue = records[j].rewardValue;
            p.trophiesRequire = records[j].trophiesRequire;
            p.leagueId = hero.heroType;
        }
    }
}

void MasteryConfigs::Validate(const std::string& file) const {
    if (masteryCheckPoints.empty()) throw ContentError(file + ": masteryCheckPoints is empty");
    for (std::size_t i = 0; i < masteryCheckPoints.size(); ++i)
        CheckPointTrack::Validate(masteryCheckPoints[i].checkPoints,
                                  fmt::format("{0}: masteryCheckPoints[{1}].checkPoints", file, i));
}

void MasteryConfigs::OnInit() {
    dictionaryCheckPoints.clear();
    for (const MasteryCheckPoint& m : masteryCheckPoints) dictionaryCheckPoints.emplace(m.heroType, m.checkPoints);
}

// The pointer leads into the map, so it must not be kept across another OnInit.
const std::vector<CheckPoint>* MasteryConfigs::GetCheckPoints(int heroType) const {
    auto it = dictionaryCheckPoints.find(heroType);
    return it == dictionaryCheckPoints.end() ? nullptr : &it->second;
}

bool MasteryConfigs::TryGetCheckPoint(int heroType, int index, CheckPoint& out) const {
    const std::vector<CheckPoint>* points = GetCheckPoints(heroType);
    if (!points || !CheckPointTrack::TryGet(*points, index, out)) {
        out = CheckPoint{};
        return false;
    }
    out.leagueId = heroType;
    return true;
}

void MasteryConfigs::AddGSData(const std::vector<GSMasteryCheckPointData>& data) {
    for (const GSMasteryCheckPointData& d : data) AddGSData(d);
}

void MasteryConfigs::AddGSData(const GSMasteryCheckPointData& data) {
    auto it = dictionaryCheckPoints.find(data.heroId);
    // Progress for a hero without a track is ignored.
    if (it != dictionaryCheckPoints.end()) CheckPointTrack::Merge(it->second, data.checkPoints);
}

void MasteryConfigs::AddGSData(int heroId, int pointId) { AddGSData(GSMasteryCheckPointData{heroId, {{pointId, 1}}}); }

void MasteryConfigs::InitiateData() {
    for (auto& [hero, points] : dictionaryCheckPoints) CheckPointTrack::Reset(points);
}

}  // namespace kestrel
