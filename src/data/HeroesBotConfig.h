#pragma once
// Bot tuning: the range of bot levels, how long a bot keeps a behaviour state (seconds),
// and the health fractions that decide when it drinks a health item.
#include "data/GSHeroesBotConfig.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <string>

namespace kestrel {

class HeroesBotConfig {
public:
    std::int32_t MinLevel = 1;
    std::int32_t MaxLevel = 10;
    float MinStateTimes = 30.0f;
    float MaxStateTimes = 60.0f;
    float MinPercentHP = 0.25f;
    float MaxPercentHP = 0.75f;

    void OnInitGS(const GSHeroesBotConfig& gs);

    // Semantic checks of authored values (`at` is the member path of the record in `file`).
    void Validate(const std::string& file, const std::string& at) const;
};

KESTREL_RECORD(HeroesBotConfig, MinLevel, MaxLevel, MinStateTimes, MaxStateTimes, MinPercentHP, MaxPercentHP)

}  // namespace kestrel
