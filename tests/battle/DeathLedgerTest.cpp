/*
 * Exercises the death ledger on its own, without a world or a network. The first test replays
 * scripted steps against a list of character ids, which it keeps up to date the way the conductor
 * would, and compares each rank and the final living count. The other two set the ledger's state
 * directly to check when a winner is due, how a client's own reports are cleared and how the count
 * is limited.
 */
#include "battle/DeathLedger.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrel::test {
namespace {

// One step of a battle as the conductor drives its ledger: the master numbers a death among
// the characters it knows (expecting a rank or nothing), an announcement arrives (expecting
// it to count or not; one that counts takes the dier out of the battle, as the conductor
// does), or a character joins the battle late.
struct Step {
    enum Kind { Number, Announce, Join } kind;
    int dier;
    // Join steps do not use this value.
    int expected;  // the rank, -1 for none; for Announce 1 counted, 0 ignored
};

struct Scenario {
    std::string name;
    int characters;  // 1001, 1002, ... at the start
    std::vector<Step> steps;
    // Deaths that are numbered but not yet announced are already taken off. In the second scenario
    // 12 ids remain in the list, but 1005 has its rank, so 11 are living.
    int livingAfter;
};

TEST(DeathLedger, RanksAndDuplicates) {
    const std::vector<Scenario> scenarios{
        {"one death at a time",
         15,
         {{Step::Number, 1002, 15},
          {Step::Announce, 1002, 1},
          {Step::Number, 1003, 14},
          {Step::Announce, 1003, 1}},
         13},
        {"deaths in one frame take distinct ranks",
         15,
         {{Step::Number, 1002, 15},
          {Step::Number, 1003, 14},
          {Step::Number, 1004, 13},
          {Step::Announce, 1002, 1},
          {Step::Announce, 1003, 1},
          {Step::Announce, 1004, 1},
          {Step::Number, 1005, 12}},
         11},
        {"a death reported twice is numbered and counted once",
         5,
         {{Step::Number, 1002, 5},
          {Step::Number, 1002, -1},
          {Step::Announce, 1002, 1},
          {Step::Announce, 1002, 0},
          {Step::Number, 1002, -1}},
         4},
        {"a death the old master announced is not numbered again by the new one",
         5,
         {{Step::Announce, 1003, 1}, {Step::Number, 1003, -1}, {Step::Number, 1004, 4}},
         3},
        {"an announcement from elsewhere does not hold a rank",
         6,
         {{Step::Number, 1002, 6}, {Step::Announce, 1006, 1}, {Step::Number, 1003, 4}},
         3},
        {"a character that came after the start holds a rank like the others",
         3,
         {{Step::Number, 1002, 3},
          {Step::Announce, 1002, 1},
          {Step::Join, 1004, 0},
          {Step::Number, 1003, 3},
          {Step::Number, 1001, 2}},
         1},
        {"a dier the battle does not know is not numbered", 2, {{Step::Number, 1999, -1}}, 2},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        DeathLedger ledger;
        std::vector<int> characters;
        for (int i = 0; i < s.characters; ++i) characters.push_back(1001 + i);
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const Step& step = s.steps[i];
            if (step.kind == Step::Number) {
                // The rank is the number still living before this death, the dier included: of 15
                // characters the first gets 15, and the next gets 14 even if the first is not
                // announced yet.
                const std::optional<std::uint8_t> rank = ledger.Number(step.dier, characters);
                EXPECT_EQ(rank ? int(*rank) : -1, step.expected) << "step " << i;
                // A step expecting -1 makes no claim here, since that dier may have been numbered
                // by an earlier step or not at all.
                if (step.expected >= 0) {
                    EXPECT_TRUE(ledger.NumberedHere(step.dier)) << "step " << i;
                }
            } else if (step.kind == Step::Announce) {
                const bool counted = ledger.Announce(step.dier);
                EXPECT_EQ(counted, step.expected == 1) << "step " << i;
                // Erasing an id that is already gone does nothing, so a duplicate announcement
                // leaves the list as it was.
                std::erase(characters, step.dier);
            } else {
                characters.push_back(step.dier);
            }
        }
        EXPECT_EQ(ledger.Living(characters), s.livingAfter);
    }
}

// The last three cases each change one input of the first: two living, not playing, or already
// finished. Zero living still makes the winner due, so a battle whose last characters die together
// can end.
TEST(DeathLedger, TheWinnerIsDueOnceWithAtMostOneLeftInARunningBattle) {
    struct Case {
        int living;
        bool playing, finished, due;
    };
    for (const Case& c : std::vector<Case>{{1, true, false, true},
                                           {0, true, false, true},
                                           {2, true, false, false},
                                           {1, false, false, false},
                                           {1, true, true, false}}) {
        DeathLedger ledger;
        ledger.SetRanking(c.living);
        if (c.finished) ledger.SetFinished();
        EXPECT_EQ(ledger.WinnerDue(c.playing), c.due)
            << c.living << " living, playing " << c.playing << ", finished " << c.finished;
    }
}

TEST(DeathLedger, OwnReportsWaitForTheirAnnouncementAndTheCountStaysInAByte) {
    DeathLedger ledger;
    const DamageSource bullet = DamageSource::Weapon(1005, CommonSkillType::longGun);
    ledger.Report(DamageSource::Zone(), 1001);
    ledger.Report(bullet, 1002);
    // Reports are keyed by the dier, not the killer, so 1005 does not appear as a key.
    EXPECT_EQ(ledger.PendingReports(),
              (std::map<int, DamageSource>{{1001, DamageSource::Zone()}, {1002, bullet}}));
    // The announcement clears the report even though this ledger never numbered the death.
    ledger.Announce(1001);
    EXPECT_EQ(ledger.PendingReports(), (std::map<int, DamageSource>{{1002, bullet}}));

    // Values outside a byte are clamped, not wrapped: 300 becomes 255 rather than 44, and -1
    // becomes 0.
    ledger.SetRanking(300);
    EXPECT_EQ(ledger.Ranking(), 255);
    ledger.SetRanking(-1);
    EXPECT_EQ(ledger.Ranking(), 0);
}

}  // namespace
}  // namespace kestrel::test
