#pragma once
#include "platform/base/Json.h"

#include <cstdint>

namespace kestrel {

// One point of a league or mastery track. Entry 0 of every list is the start entry.
struct CheckPoint {
    int pointId = 0;
    int leagueId = 0;  // league track: league counted from 0; mastery track: the hero type
    std::uint8_t rewardTypeId = 0;
    int rewardValue = 0;
    int trophiesRequire = 0;
    bool isClamped = false;
    bool isUnlocked = false;

    // Kind 4 names its box by rewardValue.
    int RewardKind() const { return rewardTypeId == 4 ? rewardValue + 4 : rewardTypeId; }
};
KESTREL_RECORD(CheckPoint, pointId, leagueId, rewardTypeId, rewardValue, trophiesRequire, isClamped, isUnlocked)

}  // namespace kestrel
