/*
 * Keeps the bots' tuning records for attacking, collecting and moving. OnInitGS lays the game
 * server's values over them, Validate checks their ranges, and GetAIData hands out the record for
 * a type.
 */
#include "bots/AIConfig.h"

#include "foundation/ContentError.h"
#include "gameserver/GSAIConfig.h"
#include "platform/base/Log.h"

namespace kestrel {

// The pointer refers to the config's own member, so it must not outlive the config. An unlisted
// type is logged and gives null, which callers must handle.
const BaseAIData* AIConfig::GetAIData(AIType type) const {
    switch (type) {
        case AIType::Attack: return &attackAIData;
        case AIType::Collect: return &collectAIData;
        case AIType::Movement: return &movementAIData;
        default: break;
    }
    Log::Error("AI data :{0} is missing", static_cast<int>(type));
    return nullptr;
}

namespace {
template <class T>
void Merge(T& record, const nlohmann::json& j) {
    if (j.is_null()) return;
    // Starting from the current record keeps each member the server leaves out; an override naming
    // one member changes that one alone. Nested objects are replaced whole, since update works on
    // top-level keys.
    nlohmann::json merged = record;
    merged.update(j);
    record = json::FromJson<T>(merged);
}
}  // namespace

void AIConfig::OnInitGS(const GSAIConfig& gs) {
    Merge(movementAIData, gs.movementAIData);
    Merge(collectAIData, gs.collectAIData);
    Merge(attackAIData, gs.attackAIData);
}

void AIConfig::Validate(const std::string& file, const std::string& at) const {
    // The first failed check throws, naming the place as `at`, a dot and the member. A NaN fails
    // these comparisons too.
    auto need = [&](bool ok, const std::string& member, const char* what) {
        if (!ok) throw ContentError(file, at + "." + member, what);
    };
    need(movementAIData.MinDistance >= 0 && movementAIData.MaxDisntance >= movementAIData.MinDistance,
         "movementAIData", "distances must satisfy 0 <= MinDistance <= MaxDisntance");
    need(collectAIData.MinRange >= 0 && collectAIData.MaxRange >= 0, "collectAIData", "ranges must not be negative");
    const AttackAIData& a = attackAIData;
    need(a.minAttackRate >= 0 && a.maxAttackRate >= 0, "attackAIData", "attack rates must not be negative");
    need(a.minAttackSuccessRate >= 0 && a.minAttackSuccessRate <= 1 && a.maxAttackSuccessRate >= 0 &&
             a.maxAttackSuccessRate <= 1,
         "attackAIData", "success rates must lie in [0, 1]");
    need(a.minAttackAccuracy >= 0 && a.minAttackAccuracy <= 1 && a.maxAttackAccuracy >= 0 && a.maxAttackAccuracy <= 1,
         "attackAIData", "accuracies must lie in [0, 1]");
    need(a.MinAttackRange >= 0 && a.MaxAttackRange >= 0, "attackAIData", "attack ranges must not be negative");
}

}  // namespace kestrel
