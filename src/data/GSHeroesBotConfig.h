#pragma once
// The server's bot tuning, same fields and defaults as HeroesBotConfig.
#include "platform/base/Json.h"

#include <cstdint>

namespace kestrel {

struct GSHeroesBotConfig {
    std::int32_t MinLevel = 1;
    std::int32_t MaxLevel = 10;
    float MinStateTimes = 30.0f;
    float MaxStateTimes = 60.0f;
    float MinPercentHP = 0.25f;
    float MaxPercentHP = 0.75f;
};

KESTREL_RECORD(GSHeroesBotConfig, MinLevel, MaxLevel, MinStateTimes, MaxStateTimes, MinPercentHP, MaxPercentHP)

}  // namespace kestrel
