#pragma once
// One AI tuning: the movement, collect and attack records of the behaviours.
#include "bots/AttackAIData.h"
#include "bots/CollectAIData.h"
#include "bots/MovementAIData.h"
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

struct GSAIConfig;

class AIConfig {
public:
    MovementAIData movementAIData;
    CollectAIData collectAIData;
    AttackAIData attackAIData;

    // The record of a behaviour type; null (logged "AI data :{0} is missing") for any other.
    const BaseAIData* GetAIData(AIType type) const;
    template <class T>
    const T* GetAIData(AIType type) const {
        return dynamic_cast<const T*>(GetAIData(type));
    }
    // Takes the server's three records (absent members keep the current figures).
    void OnInitGS(const GSAIConfig& gs);
    // Authored values must make sense: ranges and rates not negative, chances in [0, 1].
    void Validate(const std::string& file, const std::string& at) const;
};

KESTREL_RECORD(AIConfig, movementAIData, collectAIData, attackAIData)

}  // namespace kestrel
