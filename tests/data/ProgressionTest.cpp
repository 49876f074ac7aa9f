/*
 * Checks trophy rewards by battle rank and the checkpoint tracks of leagues and masteries. A track
 * is a list whose entry 0 is only a start, with rewards from entry 1 on; server data marks entries
 * as unlocked or clamped, and a lookup fills the caller's point. Each test builds its own
 * configuration, so none depends on another.
 */
#include "data/CheckPointTrack.h"
#include "data/ContentError.h"
#include "data/LeagueConfigs.h"
#include "data/MasteryConfigs.h"
#include "data/RewardBattleConfig.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(RewardBattleConfig, TrophiesAndStarsByRank) {
    RewardBattleConfig c;
    c.rewardConfigs = {{1, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}}, {2, {1}}};
    // Each pair is a star count and the first rank that gets it: rank 5 is past 4 but short of 8,
    // so 2 stars.
    c.starByRank = {{3, 1}, {2, 4}, {1, 8}};
    c.Initiate(1);
    struct Case {
        int rank, trophies, star;
    };
    for (const Case& k :
         {Case{1, 10, 3}, Case{5, 6, 2}, Case{10, 1, 1}, Case{11, 1, 1}, Case{12, 1, 1}, Case{0, 0, 0}}) {
        auto r = c.GetReward(k.rank);
        EXPECT_EQ(r.trophies, k.trophies) << "rank " << k.rank;
        EXPECT_EQ(r.star, k.star) << "rank " << k.rank;
    }
    c.Initiate(5);  // no entry: unchanged
    EXPECT_EQ(c.GetReward(1).trophies, 10);
    EXPECT_EQ(c.GetRewardForHero(2, 1).trophies, 1);
    EXPECT_EQ(c.GetRewardForHero(7, 1).trophies, 0);
}

// One point per league id given, with its list position as id and ten times that as its trophies.
std::vector<CheckPoint> Track(std::initializer_list<int> leagues) {
    std::vector<CheckPoint> points;
    int i = 0;
    for (int l : leagues) points.push_back(CheckPoint{i, l, 1, 10, i * 10, false, false}), ++i;
    return points;
}

TEST(LeagueConfigs, PointsOfALeagueEndWithTheFirstOfTheNext) {
    LeagueConfigs c;
    c.checkPoints = Track({0, 0, 0, 1, 1, 2, 2});
    auto ids = [](const std::vector<CheckPoint>& ps) {
        std::vector<int> out;
        for (const auto& p : ps) out.push_back(p.pointId);
        return out;
    };
    // League 0 owns points 0 to 2 and also gets 3, where league 1 starts; the last league has no
    // next one to borrow from.
    EXPECT_EQ(ids(c.GetCheckPoints(0)), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ids(c.GetCheckPoints(1)), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(ids(c.GetCheckPoints(2)), (std::vector<int>{5, 6}));
}

TEST(LeagueConfigs, ServerPointKMarksListPointKPlusOne) {
    LeagueConfigs c;
    c.checkPoints = Track({0, 0, 0, 0, 0, 0});
    // Each pair is a server point and its clamped flag. The 9 would be list point 10, past the six
    // entries, and has to be tolerated.
    c.AddGSData({{4, 0}, {1, 1}, {9, 1}});
    CheckPoint p;
    ASSERT_TRUE(c.TryGetCheckPoint(5, p));
    EXPECT_TRUE(p.isUnlocked);
    EXPECT_FALSE(p.isClamped);
    ASSERT_TRUE(c.TryGetCheckPoint(2, p));
    EXPECT_TRUE(p.isClamped);
    EXPECT_FALSE(c.TryGetCheckPoint(0, p));  // the start entry is never a point
    EXPECT_FALSE(c.TryGetCheckPoint(6, p));
    c.InitiateData();
    c.TryGetCheckPoint(2, p);
    EXPECT_FALSE(p.isUnlocked || p.isClamped);
}

TEST(CheckPointTrack, ABoxRewardsKindMustNameTheBoxItOpens) {
    struct Case {
        std::uint8_t type;
        int value;
        bool valid;
    };
    // Type 4 takes its box from the value, so 4/6 gives kind 9; the higher types fix the box
    // themselves, so type 9 needs 6 and type 6 needs 3. Type 1 opens no box, so 500 passes.
    for (const Case& c : {Case{4, 1, true}, Case{4, 6, true}, Case{4, 7, false}, Case{9, 6, true},
                          Case{6, 3, true}, Case{6, 1, false}, Case{5, 5, false}, Case{1, 500, true}}) {
        std::vector<CheckPoint> points(2);
        points[1].pointId = 1;
        points[1].rewardTypeId = c.type;
        points[1].rewardValue = c.value;
        points[1].trophiesRequire = 10;
        if (c.valid) {
            EXPECT_NO_THROW(CheckPointTrack::Validate(points, "t")) << int(c.type) << "/" << c.value;
            if (c.type >= 4) {
                EXPECT_EQ(points[1].RewardKind() - 3, c.value);
            }
        } else {
            EXPECT_THROW(CheckPointTrack::Validate(points, "t"), ContentError)
                << int(c.type) << "/" << c.value;
        }
    }
}

TEST(MasteryConfigs, TextLayoutFillsEveryHeroAndLookupsNameTheHero) {
    MasteryConfigs c;
    c.masteryCheckPoints = {{1, {}}, {2, {}}};
    c.FillFromText(nlohmann::json::parse(
        R"({"array":[{"pointId":1,"rewardTypeId":2,"rewardValue":5,"trophiesRequire":10},
                                                       {"pointId":2,"rewardTypeId":4,"rewardValue":1,"trophiesRequire":30}]})"));
    c.OnInit();
    // Two points from the text plus the start entry.
    ASSERT_EQ(c.GetCheckPoints(2)->size(), 3u);
    CheckPoint p;
    ASSERT_TRUE(c.TryGetCheckPoint(2, 2, p));
    EXPECT_EQ(p.leagueId, 2);
    EXPECT_EQ(p.trophiesRequire, 30);
    EXPECT_EQ(p.RewardKind(), 4);  // type 4 with box id 1: the wooden box
    // Server point 0 is list point 1, marked for hero 2 alone.
    c.AddGSData(2, 0);
    c.TryGetCheckPoint(2, 1, p);
    EXPECT_TRUE(p.isClamped && p.isUnlocked);
    c.TryGetCheckPoint(1, 1, p);
    EXPECT_FALSE(p.isClamped);
}

}  // namespace
}  // namespace kestrel::test
