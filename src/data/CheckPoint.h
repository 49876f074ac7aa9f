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

    // Type 4 is a box whose id is rewardValue: box id b (1 wooden .. 6 legendary) is kind 3 + b
    // (4 .. 9), so the kind and the box that OPEN_BOX opens always name the same box.
    static constexpr int kBoxType = 4;
    static constexpr int BoxKind(int boxId) { return kBoxType - 1 + boxId; }
    int RewardKind() const { return rewardTypeId == kBoxType ? BoxKind(rewardValue) : rewardTypeId; }
};
KESTREL_RECORD(CheckPoint, pointId, leagueId, rewardTypeId, rewardValue, trophiesRequire, isClamped,
               isUnlocked)

}  // namespace kestrel
