#pragma once
// What one track item shows for a list index, computed from the list, the trophies that move
// along it and the reward looks; the item components only copy it onto their labels and images.
// Index 0 is the start entry (no point of its own); indexes past the list have no point either.
#include "data/CheckPoint.h"
#include "platform/base/Color.h"

#include <string>
#include <vector>

namespace kestrel {

class ProgressionConfigs;

struct TrackItemLook {
    static constexpr int kBarDots = 4;

    CheckPoint point;      // zeroed when hasPoint is false
    CheckPoint nextPoint;  // zeroed when hasNext is false
    bool hasPoint = false;
    bool hasNext = false;

    std::string trophies;  // the point's requirement ("" without a point)
    Color trophyColor = Color::White();
    std::string rewardText;  // "+40" (boxes: the box's name); "" without a point
    Color rewardColor = Color::White();
    std::string rewardSprite;
    Color rewardTint = Color::White();
    float rewardSize = 0;    // 110 for coins, gems and cards, 150 for boxes
    bool claimed = false;    // the claimed mark
    bool particles = false;  // unlocked and not claimed
    bool claimable = false;  // the claim button works
    bool reached = false;    // the point's dot: trophies >= its requirement
    bool barShown = false;   // only when a next point exists
    float barFill = 0;       // trophies between this point and the next, 0..1
    int barDotsOn = 0;       // of kBarDots, those with fill x n >= k

    static TrackItemLook Of(const std::vector<CheckPoint>& list, int index, int trophies,
                            const ProgressionConfigs& looks);
};

// "#RRGGBB" (or "#RRGGBBAA") to a colour; `fallback` for anything else.
Color ParseHexColor(const std::string& text, Color fallback);

}  // namespace kestrel
