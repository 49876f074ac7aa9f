/*
 * Folds the JSON documents of simulated battles into one report and renders that report as
 * Markdown. Report tallies by hero and by damage source in a single pass over the documents, then
 * turns the tallies into rounded shares and means with the interval, median and percentile
 * helpers. Markdown works from the finished report alone, so a key renamed in one must be renamed
 * in the other.
 */
#include "lab/LabStats.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace kestrel {

namespace {

// `scale` is a power of ten giving the decimals kept: 2/3 at scale 1000 becomes 0.667. Halves
// round away from zero.
double Round(double value, double scale) {
    return std::round(value * scale) / scale;
}

// Lenient read: a missing key or a non-number gives 0, and a fraction is cut off. A character
// without a rank thus adds 0 to the rank sum and is no win.
std::int64_t Int(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

// `appearances` counts characters while the `battles...` fields count battles: three characters
// with one hero in a battle add 3 and 1. The keys set in `deaths` are the full list of causes
// counted.
struct HeroTally {
    std::int64_t appearances = 0, wins = 0, rankSum = 0, kills = 0, skillKills = 0, skillUses = 0;
    std::int64_t battlesPresent = 0, battlesSkillUsed = 0;
    std::map<std::string, std::int64_t> deaths{{"weapon", 0}, {"skill", 0}, {"zone", 0}, {"leaver", 0}};
};

// `battlesUsed` rises by one per battle, however many characters used the source in it.
struct SourceTally {
    std::int64_t uses = 0, damage = 0, battlesUsed = 0;
};

}  // namespace

// Wilson score interval, which keeps a sensible width at the extremes: 0 successes in 10 trials
// with z = 1.96 give 0 to about 0.278, where the plain normal formula would give zero width.
// `successes` must lie in 0..trials, or the value under the root can turn negative. The final
// clamp takes off rounding error beyond 0 and 1.
std::pair<double, double> LabStats::WilsonInterval(std::int64_t successes, std::int64_t trials, double z) {
    if (trials <= 0) return {0.0, 0.0};
    const double n = double(trials);
    const double p = double(successes) / n;
    const double z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 10, 20, 30, 40 give 25.
double LabStats::Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Nearest-rank method: the result is one of the values, never a blend. Five values at p = 90 give
// 4.5, rounded up to rank 5, the largest.
double LabStats::Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(values.size())));
    // Ranks start at 1; the clamp turns the rank 0 of p = 0 into the smallest value and keeps the
    // index inside the vector.
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

nlohmann::json LabStats::Report(std::vector<nlohmann::json> documents,
                                std::vector<std::uint64_t> failedSeeds) {
    // Sorting by seed makes the stuck list and the floating-point sums independent of the order in
    // which the battles finished. Documents with equal seeds may still land in either order.
    std::sort(documents.begin(), documents.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return Int(a, "seed") < Int(b, "seed");
    });
    std::sort(failedSeeds.begin(), failedSeeds.end());

    std::map<std::string, HeroTally> heroes;
    // Indexing inserts an empty tally, so a known hero that never appeared still gets a row of
    // zeros.
    for (const char* h : kHeroes) heroes[h];
    std::map<std::string, SourceTally> sources;
    for (const char* s : kSources) sources[s];
    std::vector<double> lengths;
    double wall = 0;
    nlohmann::json stuck = nlohmann::json::array();
    std::int64_t seedFrom = 0, seedTo = 0;
    bool anySeed = false;
    // Failed seeds widen the range too: battles 5 and 9 with a failed 3 give 3..9. `anySeed` lets
    // the first seed set both ends instead of being compared with the initial 0.
    auto seenSeed = [&](std::int64_t seed) {
        seedFrom = anySeed ? std::min(seedFrom, seed) : seed;
        seedTo = anySeed ? std::max(seedTo, seed) : seed;
        anySeed = true;
    };
    for (std::uint64_t s : failedSeeds) seenSeed(std::int64_t(s));

    for (const nlohmann::json& doc : documents) {
        const std::int64_t seed = Int(doc, "seed");
        seenSeed(seed);
        lengths.push_back(doc.value("battleSeconds", 0.0));
        wall += doc.value("wallSeconds", 0.0);
        // Without a character list the battle still counts in the totals and the lengths, but adds
        // nothing to heroes or sources.
        const nlohmann::json& characters =
            doc.contains("characters") ? doc["characters"] : nlohmann::json::array();
        // Filled in a pass of its own because a killer may stand later in the list than the
        // victim.
        std::map<std::int64_t, std::string> heroOf;
        for (const auto& c : characters) heroOf[Int(c, "playerId")] = c.value("hero", std::string());
        // Per-battle flags, added to the tallies after the character loop so that a hero or source
        // seen twice in a battle counts once.
        std::map<std::string, bool> present, skillUsed;
        std::map<std::string, bool> sourceUsed;
        for (const auto& c : characters) {
            const std::string hero = c.value("hero", std::string());
            // A hero name outside kHeroes gets a tally here. The reference stays valid when
            // `heroes` is indexed again below, since std::map insertions do not move existing
            // entries.
            HeroTally& t = heroes[hero];
            ++t.appearances;
            present[hero] = true;
            const std::int64_t rank = Int(c, "rank");
            t.rankSum += rank;
            if (rank == 1) ++t.wins;
            t.kills += Int(c, "kills");
            if (c.contains("cause") && c["cause"].is_string()) {
                const std::string cause = c["cause"];
                if (t.deaths.count(cause)) ++t.deaths[cause];
                if (cause == "skill") {
                    // The credit goes to the killer's hero, not the victim's; an id not found
                    // among this battle's characters gives none.
                    auto killer = heroOf.find(Int(c, "killerId"));
                    if (killer != heroOf.end()) ++heroes[killer->second].skillKills;
                }
            }
            if (c.contains("uses")) {
                // The hero's skill figures are filled inside this loop too, so they depend on
                // kSources holding "skill".
                for (const char* s : kSources) {
                    const std::int64_t n = Int(c["uses"], s);
                    sources[s].uses += n;
                    if (n > 0) sourceUsed[s] = true;
                    if (n > 0 && std::string(s) == "skill") {
                        t.skillUses += n;
                        skillUsed[hero] = true;
                    }
                }
            }
            if (c.contains("damage")) {
                for (const char* s : kSources) sources[s].damage += Int(c["damage"], s);
            }
            if (c.contains("stuck")) {
                for (const auto& s : c["stuck"]) {
                    stuck.push_back({{"seed", seed},
                                     {"playerId", Int(c, "playerId")},
                                     {"hero", hero},
                                     {"bot", c.value("bot", false)},
                                     {"at", s.value("at", 0.0)},
                                     {"seconds", s.value("seconds", 0.0)},
                                     {"x", s.value("x", 0.0)},
                                     {"z", s.value("z", 0.0)}});
                }
            }
        }
        for (const auto& [hero, yes] : present) heroes[hero].battlesPresent += yes;
        for (const auto& [hero, yes] : skillUsed) heroes[hero].battlesSkillUsed += yes;
        for (const auto& [source, yes] : sourceUsed) sources[source].battlesUsed += yes;
    }

    const auto battles = std::int64_t(documents.size());
    nlohmann::json report;
    report["battles"] = battles;
    report["failed"] = failedSeeds.size();
    report["failedSeeds"] = failedSeeds;
    // Null when there was no document and no failed seed; Markdown tests for an object before it
    // prints the range.
    report["seeds"] = anySeed ? nlohmann::json{{"from", seedFrom}, {"to", seedTo}} : nlohmann::json();

    nlohmann::json heroList = nlohmann::json::array();
    // Rows follow the order of kHeroes, with other names found in the documents after them in the
    // map's sorted order.
    std::vector<std::string> order(std::begin(kHeroes), std::end(kHeroes));
    for (const auto& [name, t] : heroes) {
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
    for (const std::string& name : order) {
        const HeroTally& t = heroes[name];
        // Wins are measured against the number of battles, not the hero's appearances: 2 wins in 4
        // appearances over 100 battles make a share of 0.02. Ranks, kills and deaths below are per
        // appearance.
        const auto [low, high] = WilsonInterval(t.wins, battles);
        // A factor of 0 for an absent hero keeps its means at 0 instead of dividing by zero.
        const double per = t.appearances > 0 ? 1.0 / double(t.appearances) : 0.0;
        nlohmann::json deaths = nlohmann::json::object();
        for (const auto& [cause, n] : t.deaths) deaths[cause] = Round(double(n) * per, 1000);
        heroList.push_back(
            {{"hero", name},
             {"appearances", t.appearances},
             {"wins", t.wins},
             {"winShare", battles > 0 ? Round(double(t.wins) / double(battles), 10000) : 0.0},
             {"winShareLow", Round(low, 10000)},
             {"winShareHigh", Round(high, 10000)},
             {"meanRank", Round(double(t.rankSum) * per, 100)},
             {"kills", t.kills},
             {"skillKills", t.skillKills},
             {"killsPerAppearance", Round(double(t.kills) * per, 1000)},
             {"deathsPerAppearance", deaths},
             {"skillUses", t.skillUses},
             {"skillUseShare", t.battlesPresent > 0
                                   ? Round(double(t.battlesSkillUsed) / double(t.battlesPresent), 1000)
                                   : 0.0}});
    }
    report["heroes"] = heroList;

    nlohmann::json histogram = nlohmann::json::array();
    const double longest = lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
    // Bins are half-open. A length of exactly kHistogramSeconds belongs to the second bin, and
    // `<=` opens that bin even when this is the longest battle; with `<` it would be lost. The
    // step must be positive for the loop to end.
    for (double from = 0; from <= longest && !lengths.empty(); from += kHistogramSeconds) {
        const double to = from + kHistogramSeconds;
        const auto n =
            std::count_if(lengths.begin(), lengths.end(), [&](double v) { return v >= from && v < to; });
        histogram.push_back({{"from", from}, {"to", to}, {"battles", n}});
    }
    double mean = 0;
    for (double v : lengths) mean += v;
    if (!lengths.empty()) mean /= double(lengths.size());
    report["length"] = {{"mean", Round(mean, 100)},
                        {"median", Round(Median(lengths), 100)},
                        {"p90", Round(Percentile(lengths, 90), 100)},
                        {"max", Round(longest, 100)},
                        {"histogram", histogram}};

    nlohmann::json sourceList = nlohmann::json::array();
    for (const char* s : kSources) {
        const SourceTally& t = sources[s];
        sourceList.push_back(
            {{"source", s},
             {"uses", t.uses},
             {"damage", t.damage},
             {"battlesUsed", t.battlesUsed},
             {"battlesUsedShare", battles > 0 ? Round(double(t.battlesUsed) / double(battles), 1000) : 0.0}});
    }
    report["sources"] = sourceList;
    // Counts rows of the list, one per standstill: a character stuck twice adds 2, and characters
    // that are not bots are included.
    report["stuckBots"] = stuck.size();
    report["stuck"] = stuck;
    // Divides by the documents read; failed seeds are in neither the time nor the count.
    report["secondsPerBattle"] = battles > 0 ? Round(wall / double(battles), 1000) : 0.0;
    return report;
}

// The report must hold the keys that Report writes: indexing a const JSON object with an absent
// key is undefined, and few reads here have a default.
std::string LabStats::Markdown(const nlohmann::json& report, const std::string& command,
                               const std::vector<std::string>& charts) {
    std::ostringstream out;
    // Formats a 0..1 share, 0.1234 as "12.3 %". It uses its own stream so that the fixed precision
    // does not carry over to the numbers written to `out`.
    auto pct = [](const nlohmann::json& v) {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(1);
        s << v.get<double>() * 100 << " %";
        return s.str();
    };
    out << "# Balance lab report\n\n";
    out << "Made by `" << command << "`.\n\n";
    out << report["battles"] << " battles";
    if (report["seeds"].is_object())
        out << " (seeds " << report["seeds"]["from"] << ".." << report["seeds"]["to"] << ")";
    out << ", " << report["failed"] << " failed; " << report["secondsPerBattle"]
        << " s of work per battle.\n\n";
    out << "## Heroes\n\n";
    out << "| hero | appearances | wins | win share | 95 % interval | mean rank | kills | skill kills | "
           "skill used in | "
           "deaths (weapon / skill / zone / leaver) per appearance |\n";
    out << "|---|---:|---:|---:|---|---:|---:|---:|---:|---|\n";
    for (const auto& h : report["heroes"]) {
        const auto& d = h["deathsPerAppearance"];
        // Names go through get<std::string>() because streaming a JSON string directly would print
        // its quotes.
        out << "| " << h["hero"].get<std::string>() << " | " << h["appearances"] << " | " << h["wins"]
            << " | " << pct(h["winShare"]) << " | " << pct(h["winShareLow"]) << " – "
            << pct(h["winShareHigh"]) << " | " << h["meanRank"] << " | " << h["kills"] << " | "
            << h["skillKills"] << " | " << pct(h["skillUseShare"]) << " | " << d.value("weapon", 0.0) << " / "
            << d.value("skill", 0.0) << " / " << d.value("zone", 0.0) << " / " << d.value("leaver", 0.0)
            << " |\n";
    }
    const auto& len = report["length"];
    out << "\n## Battle length\n\nMedian " << len["median"] << " s, 90th percentile " << len["p90"]
        << " s, longest " << len["max"] << " s, mean " << len["mean"] << " s.\n\n";
    out << "## Weapons and skills\n\n| source | uses | damage | used in battles |\n|---|---:|---:|---:|\n";
    for (const auto& s : report["sources"]) {
        out << "| " << s["source"].get<std::string>() << " | " << s["uses"] << " | " << s["damage"] << " | "
            << pct(s["battlesUsedShare"]) << " |\n";
    }
    out << "\n## Stuck characters\n\n";
    // The 10 s is fixed wording: no threshold is applied in Report, which copies the stuck entries
    // as the documents give them.
    if (report["stuck"].empty()) {
        out << "None stood still for more than 10 s while not hidden.\n";
    } else {
        out << "| seed | player | hero | bot | from (s) | seconds | x | z "
               "|\n|---:|---:|---|---|---:|---:|---:|---:|\n";
        for (const auto& s : report["stuck"]) {
            out << "| " << s["seed"] << " | " << s["playerId"] << " | " << s["hero"].get<std::string>()
                << " | " << (s["bot"].get<bool>() ? "yes" : "no") << " | " << s["at"] << " | " << s["seconds"]
                << " | " << s["x"] << " | " << s["z"] << " |\n";
        }
    }
    // Each entry serves as both alt text and image target, so it should be a path that resolves
    // from where the Markdown is saved.
    if (!charts.empty()) {
        out << "\n## Charts\n\n";
        for (const std::string& c : charts) out << "![" << c << "](" << c << ")\n\n";
    }
    return out.str();
}

}  // namespace kestrel
