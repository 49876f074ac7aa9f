#pragma once
#include "data/GSMasteryCheckPointData.h"
#include "data/MasteryCheckPoint.h"
#include "platform/base/Json.h"

#include <map>
#include <string>
#include <vector>

namespace kestrel {

// The per-hero mastery tracks (content/mastery.json). A hero listed with no points takes the
// shared layout of checkPointsTextAsset ({"array": [CheckPoint...]}).
struct MasteryConfigs {
    std::vector<MasteryCheckPoint> masteryCheckPoints;
    nlohmann::json checkPointsTextAsset;
    std::map<int, std::vector<CheckPoint>> dictionaryCheckPoints;

    // Text record j becomes point j + 1 of every hero's list; an empty list is created with
    // (records + 1) entries first. Claimed and unlocked flags stay as they were.
    void FillFromText(const nlohmann::json& text);
    void Validate(const std::string& file) const;

    void OnInit();
    const std::vector<CheckPoint>* GetCheckPoints(int heroType) const;
    // A copy of the hero's point `index` with leagueId set to the hero type.
    bool TryGetCheckPoint(int heroType, int index, CheckPoint& out) const;
    void AddGSData(const std::vector<GSMasteryCheckPointData>& data);
    void AddGSData(const GSMasteryCheckPointData& data);
    // Marks one point of one hero claimed (server numbering).
    void AddGSData(int heroId, int pointId);
    void InitiateData();
};
KESTREL_RECORD(MasteryConfigs, masteryCheckPoints, checkPointsTextAsset)

}  // namespace kestrel
