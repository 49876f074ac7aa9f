#pragma once
#include "platform/base/Json.h"

namespace kestrel {

// A developer request's acknowledgement; it carries nothing.
struct ResponseAddTrophies {};
inline void to_json(nlohmann::json& j, const ResponseAddTrophies&) { j = nlohmann::json::object(); }
inline void from_json(const nlohmann::json&, ResponseAddTrophies&) {}

}  // namespace kestrel
