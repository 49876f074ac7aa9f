#pragma once
// Roaming radius of a bot (read at its level).
#include "bots/BaseAIData.h"
#include "platform/base/Json.h"

namespace kestrel {

struct MovementAIData : BaseAIData {
    float MinDistance = 0;
    float MaxDisntance = 20;
    MovementAIData() : BaseAIData(AIType::Movement) {}
};

KESTREL_RECORD(MovementAIData, MinDistance, MaxDisntance)

}  // namespace kestrel
