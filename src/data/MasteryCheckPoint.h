/*
 * Pairs a hero type number with that hero's own list of mastery checkpoints.
 */
#pragma once
#include "data/CheckPoint.h"
#include "platform/base/Json.h"

#include <vector>

namespace kestrel {

struct MasteryCheckPoint {
    int heroType = 0;
    std::vector<CheckPoint> checkPoints;
};
KESTREL_RECORD(MasteryCheckPoint, heroType, checkPoints)

}  // namespace kestrel
