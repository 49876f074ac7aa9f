#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// One box slot: boxId 0 is an empty slot; countdown is the Unix second the countdown started (0 = not started).
struct GSBoxData {
    std::int32_t boxId = 0;
    std::int32_t index = 0;
    std::int32_t countdown = 0;
    bool show = false;  // client only: the box has just arrived
};
KESTREL_RECORD(GSBoxData, boxId, index, countdown, show)

}  // namespace kestrel
