// The lab's figures on a few hand-made battle documents whose answers are worked out by hand.
#include "lab/LabStats.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

using nlohmann::json;

// Builds one character's record as a battle document holds it. The winner's killerId becomes null
// whatever is passed, while a lower rank keeps its number, even the 0 used for a death in the
// zone. Uses, damage and stuck default to empty, so a call names them only where a test needs
// them.
json Character(int id, const char* hero, int rank, int kills, json cause, int killerId,
               json uses = json::object(), json damage = json::object(), json stuck = json::array()) {
    return {{"playerId", id}, {"hero", hero},     {"rank", rank},
            {"kills", kills}, {"cause", cause},   {"killerId", rank > 1 ? json(killerId) : json()},
            {"uses", uses},   {"damage", damage}, {"stuck", stuck},
            {"bot", true}};
}

// Three battles: Tom wins two, Guzo one. Seed 2 has a Guzo smash kill and a stuck Jenny.
std::vector<json> Battles() {
    json a = {{"seed", 1}, {"battleSeconds", 100.0}, {"wallSeconds", 1.0}};
    a["characters"] = {
        Character(1, "Tom", 1, 2, nullptr, 0, {{"longGun", 5}, {"skill", 2}}, {{"longGun", 900}}),
        Character(2, "Guzo", 2, 0, "weapon", 1, {{"bomb", 1}}, {{"bomb", 300}}),
        Character(3, "Jenny", 3, 0, "weapon", 1)};
    // Jenny's cause "skill" with killerId 1 is what credits Guzo with a skill kill; Guzo's own
    // record only says one kill. Tom's death in the zone has no killer.
    json b = {{"seed", 2}, {"battleSeconds", 200.0}, {"wallSeconds", 3.0}};
    b["characters"] = {Character(1, "Guzo", 1, 1, nullptr, 0, {{"skill", 1}}, {{"skill", 700}}),
                       Character(2, "Tom", 2, 0, "zone", 0),
                       Character(3, "Jenny", 3, 0, "skill", 1, json::object(), json::object(),
                                 json::array({{{"at", 40.0}, {"seconds", 12.5}, {"x", 3.0}, {"z", -4.0}}}))};
    // Guzo is absent here, so his averages are over two battles: ranks 2 and 1 give 1.5.
    json c = {{"seed", 3}, {"battleSeconds", 400.0}, {"wallSeconds", 2.0}};
    c["characters"] = {Character(1, "Tom", 1, 1, nullptr, 0, {{"shortgun", 4}}, {{"shortgun", 480}}),
                       Character(2, "Jenny", 2, 0, "weapon", 1)};
    return {c, a, b};  // out of order: the report sorts by seed
}

TEST(LabStats, HeroFiguresCountWinsRanksKillsAndCausesPerAppearance) {
    // Seed 4 is passed as failed: it is left out of the battle count of 3 but still stretches the
    // seed range to 4.
    const json r = LabStats::Report(Battles(), {4});
    EXPECT_EQ(r["battles"], 3);
    EXPECT_EQ(r["failed"], 1);
    EXPECT_EQ(r["failedSeeds"], json::array({4}));
    EXPECT_EQ(r["seeds"], (json{{"from", 1}, {"to", 4}}));
    // Heroes who never appeared are listed too, which is what the checks on Poker rely on.
    ASSERT_EQ(r["heroes"].size(), 8u);
    auto hero = [&](const std::string& name) {
        for (const auto& h : r["heroes"])
            if (h["hero"] == name) return h;
        return json();
    };
    const json tom = hero("Tom"), guzo = hero("Guzo"), jenny = hero("Jenny"), poker = hero("Poker");
    EXPECT_EQ(tom["appearances"], 3);
    EXPECT_EQ(tom["wins"], 2);
    // The expected values are rounded, and the comparison is tight enough that the report must
    // round the same way: 2/3 to four decimals for the win share, 4/3 to two for the mean rank,
    // 1/3 to three for the rates per appearance.
    EXPECT_DOUBLE_EQ(tom["winShare"].get<double>(), 0.6667);
    EXPECT_DOUBLE_EQ(tom["meanRank"].get<double>(), 1.33);  // (1 + 2 + 1) / 3
    EXPECT_EQ(tom["kills"], 3);
    EXPECT_EQ(tom["skillKills"], 0);
    EXPECT_DOUBLE_EQ(tom["deathsPerAppearance"]["zone"].get<double>(), 0.333);
    EXPECT_EQ(tom["skillUses"], 2);
    EXPECT_DOUBLE_EQ(tom["skillUseShare"].get<double>(), 0.333) << "used it in one of three battles";
    EXPECT_EQ(guzo["wins"], 1);
    EXPECT_EQ(guzo["skillKills"], 1) << "Jenny fell to the killer's skill in seed 2";
    EXPECT_DOUBLE_EQ(guzo["meanRank"].get<double>(), 1.5);
    // Weapon deaths in seeds 1 and 3 make 2/3, the skill death in seed 2 makes 1/3.
    EXPECT_DOUBLE_EQ(jenny["deathsPerAppearance"]["weapon"].get<double>(), 0.667);
    EXPECT_DOUBLE_EQ(jenny["deathsPerAppearance"]["skill"].get<double>(), 0.333);
    // No appearances must give plain zeros, not the result of a division by zero.
    EXPECT_EQ(poker["appearances"], 0);
    EXPECT_EQ(poker["winShare"], 0.0);
    EXPECT_EQ(poker["meanRank"], 0.0);
}

TEST(LabStats, LengthsSourcesStuckAndWallTime) {
    const json r = LabStats::Report(Battles(), {});
    EXPECT_DOUBLE_EQ(r["length"]["median"].get<double>(), 200);
    // With three lengths the 90th percentile is the third: 0.9 × 3 = 2.7, rounded up to 3, which
    // is 400 and so equals the maximum.
    EXPECT_DOUBLE_EQ(r["length"]["p90"].get<double>(), 400);
    EXPECT_DOUBLE_EQ(r["length"]["max"].get<double>(), 400);
    EXPECT_DOUBLE_EQ(r["length"]["mean"].get<double>(), 233.33);
    const json& bins = r["length"]["histogram"];
    // A length falls in bin floor(seconds / 30): 400 / 30 = 13.3 gives index 13, hence 14 bins
    // counted from 0.
    ASSERT_EQ(bins.size(), 14u) << "30 s bins up to the one holding 400 s";
    EXPECT_EQ(bins[3]["battles"], 1);   // 90..120: 100
    EXPECT_EQ(bins[6]["battles"], 1);   // 180..210: 200
    EXPECT_EQ(bins[13]["battles"], 1);  // 390..420: 400
    std::map<std::string, json> sources;
    // Keyed by name so the checks do not depend on the order of the list; a source that is missing
    // reads as null and fails its comparison.
    for (const auto& s : r["sources"]) sources[s["source"]] = s;
    EXPECT_EQ(sources["longGun"]["uses"], 5);
    EXPECT_EQ(sources["longGun"]["damage"], 900);
    // Tom used his skill in seed 1 and Guzo in seed 2, so two of three battles. The 700 damage is
    // Guzo's alone, as Tom's record lists uses but no skill damage.
    EXPECT_EQ(sources["skill"]["battlesUsed"], 2);
    EXPECT_DOUBLE_EQ(sources["skill"]["battlesUsedShare"].get<double>(), 0.667);
    EXPECT_EQ(sources["skill"]["damage"], 700);
    EXPECT_EQ(sources["bomb"]["battlesUsed"], 1);
    EXPECT_EQ(r["stuckBots"], 1);
    // The entry joins the battle's seed and the character's identity to the four stuck fields, so
    // it can be read without the battle document.
    EXPECT_EQ(r["stuck"][0], (json{{"seed", 2},
                                   {"playerId", 3},
                                   {"hero", "Jenny"},
                                   {"bot", true},
                                   {"at", 40.0},
                                   {"seconds", 12.5},
                                   {"x", 3.0},
                                   {"z", -4.0}}));
    // Wall time, not battle time: (1 + 3 + 2) / 3.
    EXPECT_DOUBLE_EQ(r["secondsPerBattle"].get<double>(), 2.0);
    // The order of the documents does not matter.
    std::vector<json> reversed = Battles();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(LabStats::Report(reversed, {}), r);
}

TEST(LabStats, IntervalsMediansAndPercentiles) {
    struct Case {
        std::int64_t wins, trials;
        double low, high;
    };
    // Wilson 95 % intervals worked out by hand.
    for (const Case& c :
         std::vector<Case>{{0, 10, 0.0, 0.2775}, {5, 10, 0.2366, 0.7634}, {125, 1000, 0.1059, 0.1469}}) {
        // With no wins the lower bound is 0 and the upper is z² / (n + z²): with z = 1.96 and ten
        // trials, 3.8416 / 13.8416 = 0.2775. Five of ten lies symmetrically around one half.
        const auto [low, high] = LabStats::WilsonInterval(c.wins, c.trials);
        EXPECT_NEAR(low, c.low, 1e-4) << c.wins << "/" << c.trials;
        EXPECT_NEAR(high, c.high, 1e-4) << c.wins << "/" << c.trials;
    }
    EXPECT_EQ(LabStats::WilsonInterval(0, 0), (std::pair<double, double>{0, 0}));
    EXPECT_DOUBLE_EQ(LabStats::Median({3, 1, 2}), 2);
    // The input is unsorted on purpose; an even count takes the mean of the middle two, (2 + 3) /
    // 2.
    EXPECT_DOUBLE_EQ(LabStats::Median({4, 1, 3, 2}), 2.5);
    EXPECT_DOUBLE_EQ(LabStats::Median({}), 0);
    std::vector<double> ten{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Percentiles are values from the list, never interpolated: the rank is p × n / 100 rounded
    // up, so 90 gives the 9th of ten and 91, at 9.1, already the 10th.
    EXPECT_DOUBLE_EQ(LabStats::Percentile(ten, 90), 9);
    EXPECT_DOUBLE_EQ(LabStats::Percentile(ten, 91), 10);
    EXPECT_DOUBLE_EQ(LabStats::Percentile(ten, 100), 10);
}

TEST(LabStats, TheMarkdownNamesTheCommandTheHeroesAndTheCharts) {
    const json r = LabStats::Report(Battles(), {});
    const std::string md = LabStats::Markdown(r, "kestrel-headless lab --battles 3", {"win-share.png"});
    EXPECT_NE(md.find("`kestrel-headless lab --battles 3`"), std::string::npos);
    // Only the start of the row is matched, so columns after the win share are not fixed here. The
    // share 0.6667 appears as a percentage with one decimal.
    EXPECT_NE(md.find("| Tom | 3 | 2 | 66.7 % |"), std::string::npos) << md;
    // The row begins with seed 2 and player 3, and the bot flag is written as "yes".
    EXPECT_NE(md.find("| 2 | 3 | Jenny | yes | 40.0 | 12.5 |"), std::string::npos) << md;
    EXPECT_NE(md.find("![win-share.png](win-share.png)"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::test
