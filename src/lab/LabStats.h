#pragma once
// The balance lab's figures over a set of battle documents (as `kestrel-headless battle --json`
// prints them): per hero the win share with its 95 % interval, the mean rank, kills and deaths by
// cause; the battle lengths; per source (the three weapons and the heroes' skills) how much it was
// used and what damage it dealt; and the characters that stood stuck. The same documents give the
// same report, whatever their order; "secondsPerBattle" (wall time) is the one figure that depends
// on the machine.
//
// Report: {"battles", "failed", "failedSeeds", "seeds": {"from", "to"},
//   "heroes": [{"hero", "appearances", "wins", "winShare", "winShareLow", "winShareHigh", "meanRank",
//               "kills", "skillKills", "killsPerAppearance", "deathsPerAppearance": {"weapon", "skill",
//               "zone", "leaver"}, "skillUses", "skillUseShare"}],
//   "length": {"mean", "median", "p90", "max", "histogram": [{"from", "to", "battles"}]},
//   "sources": [{"source", "uses", "damage", "battlesUsed", "battlesUsedShare"}],
//   "stuckBots", "stuck": [{"seed", "playerId", "hero", "bot", "at", "seconds", "x", "z"}],
//   "secondsPerBattle"}
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class LabStats {
public:
    static constexpr const char* kHeroes[] = {"Tom",  "Jenny",  "Guzo",  "Jubas",
                                              "Copo", "Chaipa", "Poker", "Chihiron"};
    static constexpr const char* kSources[] = {"bomb", "longGun", "shortgun", "skill"};
    static constexpr double kHistogramSeconds = 30;

    // `documents`: the battles that ended (their "seed" orders them); `failedSeeds`: those that did not.
    static nlohmann::json Report(std::vector<nlohmann::json> documents,
                                 std::vector<std::uint64_t> failedSeeds);

    // The Wilson score interval of successes out of trials at z (1.96: 95 %); (0, 0) for no trials.
    static std::pair<double, double> WilsonInterval(std::int64_t successes, std::int64_t trials,
                                                    double z = 1.96);
    // The middle value (the mean of the two middle ones for an even count); 0 for none.
    static double Median(std::vector<double> values);
    // The nearest-rank percentile (p in (0, 100]); 0 for none.
    static double Percentile(std::vector<double> values, double p);

    // The report as a page: tables of the heroes, the lengths, the sources and the stuck
    // characters, the charts beside it by file name, and the command that made it.
    static std::string Markdown(const nlohmann::json& report, const std::string& command,
                                const std::vector<std::string>& charts);
};

}  // namespace kestrel
