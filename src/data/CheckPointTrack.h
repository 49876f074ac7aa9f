#pragma once
#include "data/CheckPoint.h"
#include "data/GSCheckPointData.h"

#include <string>
#include <vector>

namespace kestrel {

// Operations shared by the league track and each hero's mastery track.
class CheckPointTrack {
public:
    // Point `index` when 1 <= index < count (the start entry is never a point).
    static bool TryGet(const std::vector<CheckPoint>& points, int index, CheckPoint& out);
    // Server point p marks list point p + 1 unlocked, and claimed when c is 1.
    static void Merge(std::vector<CheckPoint>& points, const std::vector<GSCheckPointData>& data);
    static void Reset(std::vector<CheckPoint>& points);
    // pointId == position, trophies never falling, known reward kinds; throws ContentError.
    static void Validate(const std::vector<CheckPoint>& points, const std::string& at);
};

}  // namespace kestrel
