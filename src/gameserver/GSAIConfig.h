#pragma once
// One bot AI tuning of the server configuration. Its records belong to the bot library, which
// reads them when the configuration is applied (see GSDataConfig::Targets::applyAIConfigs).
#include "platform/base/Json.h"

namespace kestrel {

struct GSAIConfig {
    nlohmann::json movementAIData;
    nlohmann::json collectAIData;
    nlohmann::json attackAIData;
};
inline void to_json(nlohmann::json& j, const GSAIConfig& c) {
    j = {{"movementAIData", c.movementAIData},
         {"collectAIData", c.collectAIData},
         {"attackAIData", c.attackAIData}};
}
inline void from_json(const nlohmann::json& j, GSAIConfig& c) {
    json::ExpectObject(j);
    if (auto it = j.find("movementAIData"); it != j.end()) c.movementAIData = *it;
    if (auto it = j.find("collectAIData"); it != j.end()) c.collectAIData = *it;
    if (auto it = j.find("attackAIData"); it != j.end()) c.attackAIData = *it;
}

}  // namespace kestrel
