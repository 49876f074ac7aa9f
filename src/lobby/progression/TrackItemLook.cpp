/*
 * Turns one index of a checkpoint list and the current trophies into values to draw: texts,
 * colours, sprite, claim flags and progress bar. The entry and its successor pass the same bounds
 * check separately, so the start entry has no reward but still gets a bar towards point 1. Unlock
 * and claim flags come from the checkpoint itself, while the dot and the bar come from the
 * trophies passed in.
 */
#include "lobby/progression/TrackItemLook.h"

#include "lobby/progression/ProgressionConfigs.h"

#include <algorithm>
#include <cstdlib>

namespace kestrel {

namespace {
// Entry 0 is the start entry: only 1 .. count - 1 are points.
bool PointAt(const std::vector<CheckPoint>& list, int index, CheckPoint& out) {
    out = CheckPoint{};
    if (index < 1 || index >= static_cast<int>(list.size())) return false;
    out = list[static_cast<std::size_t>(index)];
    return true;
}
}  // namespace

TrackItemLook TrackItemLook::Of(const std::vector<CheckPoint>& list, int index, int trophies,
                                const ProgressionConfigs& looks) {
    TrackItemLook look;
    look.hasPoint = PointAt(list, index, look.point);
    look.hasNext = PointAt(list, index + 1, look.nextPoint);
    const CheckPoint& p = look.point;
    if (look.hasPoint) {
        look.trophies = std::to_string(p.trophiesRequire);
        look.trophyColor = p.isUnlocked ? looks.unlockTrophies : looks.normalTrophies;
        // A reward without a configured look leaves text and sprite empty and the size 0, but the
        // point can still be claimable.
        if (const ProgressionRewardConfig* reward = looks.GetRewardConfig(p.rewardTypeId, p.rewardValue)) {
            look.rewardText =
                reward->type >= CheckPoint::kBoxType ? reward->name : "+" + std::to_string(p.rewardValue);
            look.rewardColor = reward->color;
            look.rewardSprite = p.isUnlocked ? reward->unlock : reward->normal;
            look.rewardSize = reward->type <= 3 ? 110.0f : 150.0f;
        }
        look.rewardTint = p.isUnlocked ? looks.unlockRewards : looks.normalRewards;
        look.claimed = p.isClamped;
        look.particles = p.isUnlocked && !p.isClamped;
        look.claimable = look.particles;
    }
    look.reached = trophies >= p.trophiesRequire;
    if (look.hasNext) {
        look.barShown = true;
        const float from = float(p.trophiesRequire), to = float(look.nextPoint.trophiesRequire);
        // From 40 to 80 with 70 trophies gives 30 / 40 = 0.75, and 0.75 x 4 = 3 lights three dots.
        // Equal or falling requirements can't be divided, so the bar is then full or empty.
        look.barFill = to > from ? std::clamp((float(trophies) - from) / (to - from), 0.0f, 1.0f)
                                 : (float(trophies) >= to ? 1.0f : 0.0f);
        for (int k = 1; k <= kBarDots; ++k)
            if (look.barFill * kBarDots >= float(k)) look.barDotsOn = k;
    }
    return look;
}

Color ParseHexColor(const std::string& text, Color fallback) {
    // These lengths leave whole pairs after the '#'; without a fourth pair alpha stays 1.
    // "#FF8000" gives 1, 128 / 255 = 0.502 and 0.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return fallback;
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return fallback;
        parts[k] = float(v) / 255.0f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace kestrel
