#pragma once
// The engine log as JSON lines, for servers whose logs are collected by machines.
#include <string>
#include <string_view>

namespace kestrel::log_json {

// One JSON object a line ({"time" (UTC), "level", "message"}) instead of the readable form.
void SetLines(bool on);
// `text` as a JSON string literal, quotes included (control characters escaped).
std::string Quote(std::string_view text);

}  // namespace kestrel::log_json
