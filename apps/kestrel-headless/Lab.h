#pragma once
// `kestrel-headless lab`: many offline bot battles on worker processes, their figures
// (LabStats) as JSON on stdout and, with an output folder, report.json, report.md and charts.
#include <filesystem>
#include <string>

namespace kestrel {

struct LabArguments {
    int battles = 0;    // 0: every seed of `seeds`
    int jobs = 0;       // worker processes; 0: one per core
    std::string seeds;  // "A..B"; empty: 1..battles
    std::string hero;   // the local player's hero; empty: drawn from each seed
    int bots = 14;
    std::string out;      // folder for report.json, report.md and the charts
    std::string command;  // the command line, for the page
};

// Exit codes: 0 every battle ended, 7 some did not (they are counted as "failed"), 1 content,
// 105 bad arguments, 8 the output could not be written.
int RunLab(const std::filesystem::path& contentDir, const LabArguments& args);

}  // namespace kestrel
