#include "data/BoxConfigs.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

BoxData Box(float minutes, int gems) {
    BoxData b;
    b.boxId = 1;
    b.boxType = 1;
    b.timeToOpen = minutes;
    b.gemToOpen = gems;
    return b;
}

TEST(BoxData, GemPriceFallsWithTheRemainingTime) {
    const std::int64_t start = 1'000'000;
    BoxData box = Box(60, 30);
    struct Case {
        std::int64_t countdown;
        std::int64_t now;
        int gems;
    };
    for (const Case& c :
         {Case{0, start, 30},                // not started: the full price
          Case{start, start, 30},            // r = 1: no dearer than before the start
          Case{start, start + 1, 30},        // ceil(30 x 3599/3600)
          Case{start, start + 30 * 60, 15},  // half way: exactly half
          Case{start, start + 30 * 60 + 1, 15}, Case{start, start + 58 * 60, 1},  // ceil(30 x 2/60)
          Case{start, start + 57 * 60, 2},                                        // 30 x 3/60 = 1.5
          Case{start, start + 59 * 60 + 59, 1}, Case{start, start + 60 * 60, 1},  // ready: r clamps to 0
          Case{start, start + 90 * 60, 1}}) {
        EXPECT_EQ(box.GetOpenGem(c.countdown, c.now), c.gems) << "at " << c.now - start;
    }
    // The 24-hour box: a minute into the countdown the price is still the full one, never above.
    BoxData day = Box(1440, 48);
    EXPECT_EQ(day.GetOpenGem(start, start + 60), 48);
    EXPECT_EQ(day.GetOpenGem(start, start + 720 * 60), 24);
    EXPECT_EQ(day.GetOpenGem(start, start + 749 * 60), 24);  // ceil(48 x 691/1440)
    EXPECT_EQ(day.GetOpenGem(start, start + 750 * 60), 23);
    // A box that costs nothing still asks one gem while it counts down.
    EXPECT_EQ(Box(10, 0).GetOpenGem(start, start), 1);
}

TEST(BoxData, ReadyExactlyWhenTheCountdownRunsOut) {
    const std::int64_t start = 5000;
    BoxData box = Box(15, 10);
    EXPECT_FALSE(box.IsReady(0, start + 100000));  // never started
    EXPECT_FALSE(box.IsReady(start, start + 15 * 60 - 1));
    EXPECT_TRUE(box.IsReady(start, start + 15 * 60));
    EXPECT_DOUBLE_EQ(box.GetOpenTime(0, start), 15 * 60.0);
    EXPECT_DOUBLE_EQ(Box(15.7f, 1).GetOpenTime(0, start), 15 * 60.0);  // whole minutes before the start
}

TEST(BoxData, TimeTextKeepsDaysAndShowsARunOutSpanAsZero) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c :
         {Case{30 * 60, "0h30m"}, Case{59 * 60 + 30, "0h59m"}, Case{65 * 60, "1h5m"},
          Case{1439 * 60, "23h59m"}, Case{1440 * 60, "1d0h"}, Case{2 * 86400 + 3 * 3600 + 59, "2d3h"},
          Case{0.5, "0h0m"}, Case{0, "0m0s"}, Case{-75, "0m0s"}}) {
        EXPECT_EQ(BoxData::TimeText(c.seconds), c.text) << c.seconds;
    }
    // The 24-hour box before its countdown: its full time, not "0h0m".
    EXPECT_EQ(BoxData::TimeText(Box(1440, 400).GetOpenTime(0, 0)), "1d0h");
}

TEST(BoxData, CoinTextAndLeagueLookup) {
    BoxData box = Box(15, 10);
    box.coins = {{1, 20, 20}, {2, 30, 45}};
    EXPECT_EQ(box.GetOpenCoin(1), "20");
    EXPECT_EQ(box.GetOpenCoin(2), "30-45");
    EXPECT_EQ(box.GetOpenCoin(3), "");
    EXPECT_EQ(box.CoinsForLeague(9)->leagueId, 2);  // leagues past the table take its last entry
}

TEST(BoxConfigs, SlotsKeepTheirShowFlagAndOnlyARunningCountdownCounts) {
    BoxConfigs c;
    c.boxDataArray = {Box(10, 5)};
    c.OnInit();
    c.NewGSBoxData(1);
    c.AddGSBoxDataArray({{1, 1, 100, false}, {1, 7, 0, false}});  // slot 7 does not exist
    EXPECT_TRUE(c.GetGSBoxData(1).show);
    EXPECT_EQ(c.GetGSBoxData(1).countdown, 100);
    EXPECT_TRUE(c.HasOpenBox(100 + 10 * 60 - 1));
    EXPECT_FALSE(c.HasOpenBox(100 + 10 * 60));
}

}  // namespace
}  // namespace kestrel::test
