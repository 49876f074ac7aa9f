#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <vector>

namespace kestrel {

// content: the countdown start of the box, as GSBoxData.countdown.
struct ResponseCountdownBox {
    std::int32_t statusCode = 0;
    std::int32_t content = 0;
};
KESTREL_RECORD(ResponseCountdownBox, statusCode, content)

}  // namespace kestrel
