#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// A reached point of a track, numbered from 0 by the server.
struct GSCheckPointData {
    std::int32_t pointId = 0;
    std::int32_t isClamped = 0;  // 1 = reward claimed
};
KESTREL_RECORD(GSCheckPointData, pointId, isClamped)

}  // namespace kestrel
