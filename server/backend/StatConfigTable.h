#pragma once
#include "platform/base/Json.h"

namespace kestrel::backend {

// The game configuration served to clients (content/server/statconfig.json), with its version.
struct StatConfigTable {
    int version = 0;
    nlohmann::json config = nlohmann::json::object();
};
KESTREL_RECORD(StatConfigTable, version, config)

}  // namespace kestrel::backend
