#pragma once
// The lab report's charts, drawn by the software renderer into pictures: the win share per hero
// with its 95 % interval over the 10-15 % band, the battle-length histogram, and the damage by
// source. Returns the file names written into `folder`; throws std::runtime_error when a picture
// cannot be drawn or written.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel {

std::vector<std::string> WriteLabCharts(const nlohmann::json& report, const std::filesystem::path& folder);

}  // namespace kestrel
