/*
 * Looks up, updates and checks the points of a reward track held in a vector owned by the caller.
 * Entry 0 is the start entry, so lookups and merges begin at index 1. Merge sets flags only for
 * the points it is given, so Reset has to come first when old progress must not remain.
 */
#include "data/CheckPointTrack.h"

#include "data/ContentError.h"

#include <fmt/format.h>

namespace kestrel {

bool CheckPointTrack::TryGet(const std::vector<CheckPoint>& points, int index, CheckPoint& out) {
    if (index < 1 || index >= static_cast<int>(points.size())) {
        out = CheckPoint{};
        return false;
    }
    out = points[index];
    return true;
}

void CheckPointTrack::Merge(std::vector<CheckPoint>& points, const std::vector<GSCheckPointData>& data) {
    for (const GSCheckPointData& d : data) {
        // Incoming ids count from 0 without the start entry, so pointId 0 lands on points[1].
        int i = d.pointId + 1;
        if (i < 1 || i >= static_cast<int>(points.size())) continue;
        points[i].isClamped = d.isClamped == 1;
        // Being present in the data is what unlocks a point; isClamped depends on the record's own
        // flag.
        points[i].isUnlocked = true;
    }
}

void CheckPointTrack::Reset(std::vector<CheckPoint>& points) {
    for (CheckPoint& p : points) {
        p.isClamped = false;
        p.isUnlocked = false;
    }
}

void CheckPointTrack::Validate(const std::vector<CheckPoint>& points, const std::string& at) {
    if (points.size() < 2) throw ContentError(at + ": needs the start entry and at least one point");
    for (std::size_t k = 0; k < points.size(); ++k) {
        const CheckPoint& p = points[k];
        std::string here = fmt::format("{0}[{1}]", at, k);
        if (p.pointId != static_cast<int>(k))
            throw ContentError(fmt::format("{0}.pointId: must be {1}", here, k));
        // Equal requirements may follow each other; only a drop is refused.
        if (k > 0 && p.trophiesRequire < points[k - 1].trophiesRequire)
            throw ContentError(here + ".trophiesRequire: falls below the previous point");
        if (k > 0 && (p.rewardTypeId < 1 || p.rewardTypeId > 9))
            throw ContentError(here + ".rewardTypeId: must be 1..9");
        if (k > 0 && p.rewardValue <= 0) throw ContentError(here + ".rewardValue: must be above 0");
        // A box reward's kind and the box it opens (rewardValue) must agree, or the box is lost.
        if (k > 0 && p.rewardTypeId >= 4 &&
            (p.RewardKind() < 4 || p.RewardKind() > 9 || p.RewardKind() - 3 != p.rewardValue))
            throw ContentError(
                fmt::format("{0}.rewardValue: a box reward names box 1..6 and its kind {1} must be box {2}",
                            here, int(p.rewardTypeId), p.rewardTypeId == 4 ? 1 : p.rewardTypeId - 3));
    }
}

}  // namespace kestrel
