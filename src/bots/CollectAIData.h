#pragma once
// How far around itself a bot looks for items (read at its level).
#include "bots/BaseAIData.h"
#include "platform/base/Json.h"

namespace kestrel {

struct CollectAIData : BaseAIData {
    float MinRange = 0;
    float MaxRange = 0;
    CollectAIData() : BaseAIData(AIType::Collect) {}
};

KESTREL_RECORD(CollectAIData, MinRange, MaxRange)

}  // namespace kestrel
