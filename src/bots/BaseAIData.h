#pragma once
// Base of the behaviours' tuning records.
#include "bots/PlayerBotTypes.h"

namespace kestrel {

struct BaseAIData {
    AIType aiType = AIType::None;
    explicit BaseAIData(AIType type = AIType::None) : aiType(type) {}
    virtual ~BaseAIData() = default;
};

}  // namespace kestrel
