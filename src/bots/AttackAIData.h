#pragma once
// How often, how surely, how accurately and how far a bot fights (each read at its level).
#include "bots/BaseAIData.h"
#include "platform/base/Json.h"

namespace kestrel {

struct AttackAIData : BaseAIData {
    float minAttackRate = 0;
    float maxAttackRate = 0;
    float minAttackSuccessRate = 0;
    float maxAttackSuccessRate = 0;
    float minAttackAccuracy = 0;
    float maxAttackAccuracy = 0;
    float MinAttackRange = 0;
    float MaxAttackRange = 0;
    AttackAIData() : BaseAIData(AIType::Attack) {}
};

KESTREL_RECORD(AttackAIData, minAttackRate, maxAttackRate, minAttackSuccessRate, maxAttackSuccessRate,
               minAttackAccuracy, maxAttackAccuracy, MinAttackRange, MaxAttackRange)

}  // namespace kestrel
