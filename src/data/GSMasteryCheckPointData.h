/*
 * Groups the track points one hero has reached under that hero's id, exchanged as JSON.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSCheckPointData.h"
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

struct GSMasteryCheckPointData {
    std::int32_t heroId = 0;
    std::vector<GSCheckPointData> checkPoints;
};
KESTREL_RECORD(GSMasteryCheckPointData, heroId, checkPoints)

}  // namespace kestrel
