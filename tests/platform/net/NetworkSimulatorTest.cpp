/*
 * Checks a simulated network link that gets its time as an argument, so minutes of traffic run
 * without waiting and a seed repeats them exactly. The tests send numbered messages, take them out
 * at chosen times and compare delay, loss, copies and order with the configured conditions. The
 * longer runs go through one helper, which moves the clock on by single milliseconds and records
 * when each message came out.
 */
#include "platform/net/NetworkSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace kestrel::test {
namespace {

// Low byte first: 300 becomes {44, 1}, and Number reads it back as 44 + 256. Two bytes carry
// numbers up to 65535, more than any test sends.
std::vector<std::uint8_t> Bytes(int n) {
    return {static_cast<std::uint8_t>(n & 0xff), static_cast<std::uint8_t>(n >> 8)};
}
int Number(const std::vector<std::uint8_t>& b) {
    return b[0] | (b[1] << 8);
}

struct Arrival {
    int number;
    std::int64_t atMs;
};

// Sends `count` messages, one every `everyMs`, and takes what is due at each millisecond.
std::vector<Arrival> Drive(NetworkSimulator& sim, int count, bool reliable, int everyMs = 5) {
    std::vector<Arrival> got;
    // Runs a minute past the sends, so delayed and resent messages can still come in before the
    // check that nothing is in flight.
    const std::int64_t end = static_cast<std::int64_t>(count) * everyMs + 60000;
    int next = 0;
    for (std::int64_t t = 0; t <= end; ++t) {
        // Sending comes before receiving within a millisecond, so a message without delay is
        // recorded at its own send time.
        if (next < count && t == static_cast<std::int64_t>(next) * everyMs)
            sim.Send(Bytes(next++), reliable, t);
        while (auto p = sim.Receive(t)) got.push_back({Number(p->bytes), t});
    }
    // With nothing left under way, a number missing from the result was lost and is not merely
    // late.
    EXPECT_EQ(sim.inFlight(), 0u);
    return got;
}

TEST(NetworkSimulator, APerfectLinkDeliversAtTheSendTimeInOrderWhateverTheSeed) {
    NetworkSimulator a({}, 1), b({}, 99);
    for (int i = 0; i < 5; ++i) {
        // Reliable and unreliable messages alternate at the same time stamp, so the order must
        // hold across both kinds.
        a.Send(Bytes(i), i % 2 == 0, 100);
        b.Send(Bytes(i), i % 2 == 0, 100);
    }
    EXPECT_FALSE(a.Receive(99).has_value());
    for (int i = 0; i < 5; ++i) {
        auto pa = a.Receive(100), pb = b.Receive(100);
        ASSERT_TRUE(pa && pb);
        EXPECT_EQ(Number(pa->bytes), i);
        EXPECT_EQ(pb->bytes, pa->bytes);
    }
    EXPECT_FALSE(a.Receive(100).has_value());
}

TEST(NetworkSimulator, LatencyIsCountedInTheTimeItIsGiven) {
    NetworkConditions c;
    c.latencyMs = 80;
    NetworkSimulator sim(c);
    sim.Send(Bytes(1), true, 1000);
    sim.Send(Bytes(2), false, 1010);
    EXPECT_EQ(sim.NextDeliveryMs(), 1080);
    EXPECT_FALSE(sim.Receive(1079).has_value());
    auto first = sim.Receive(1080);
    ASSERT_TRUE(first);
    EXPECT_EQ(Number(first->bytes), 1);
    // The second message was sent at 1010 and is due at 1090, one millisecond later.
    EXPECT_FALSE(sim.Receive(1089).has_value());
    EXPECT_TRUE(sim.Receive(5000).has_value());  // late is fine: it waits for whoever asks
}

TEST(NetworkSimulator, UnreliableMessagesAreLostDuplicatedAndReorderedByJitter) {
    NetworkConditions c;
    c.latencyMs = 100;
    c.jitterMs = 50;
    c.lossPercent = 20;
    c.duplicatePercent = 10;
    NetworkSimulator sim(c, 7);
    auto got = Drive(sim, 5000, false);
    std::map<int, int> copies;
    bool reordered = false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        ++copies[got[i].number];
        // Message n was sent at n * 5, so this is its time on the way: 100 give or take 50.
        const std::int64_t delay = got[i].atMs - got[i].number * 5;
        EXPECT_GE(delay, 50);
        EXPECT_LE(delay, 150);
        // A spread of 50 ms either way is much wider than the 5 ms between sends, so later
        // messages can overtake earlier ones.
        if (i > 0 && got[i].number < got[i - 1].number) reordered = true;
    }
    const int lost = 5000 - static_cast<int>(copies.size());
    int twice = 0;
    for (const auto& [n, k] : copies) twice += k == 2 ? 1 : 0;
    EXPECT_EQ(static_cast<std::uint64_t>(lost), sim.lost());
    EXPECT_EQ(static_cast<std::uint64_t>(twice), sim.duplicated());
    // By chance the count strays by about 28, the square root of 5000 * 0.2 * 0.8, so 150 leaves
    // ample room for another seed.
    EXPECT_NEAR(lost, 1000, 150);  // 20 %
    EXPECT_NEAR(twice, 400, 100);  // 10 % of the 80 % that got through
    EXPECT_TRUE(reordered);
}

TEST(NetworkSimulator, ReliableMessagesArriveOnceAndInOrderUnderAnyConditions) {
    struct Case {
        const char* name;
        NetworkConditions conditions;
        std::int64_t maxDelayMs;
    };
    // Without loss the longest delay is latency plus jitter, as in 60 + 40 = 100. Loss needs a far
    // higher limit, since lost attempts are resent and later messages must wait behind them to
    // stay in order.
    const Case cases[] = {
        {"latency", {60, 0, 0, 0}, 60},
        {"jitter", {60, 40, 0, 0}, 100},
        {"loss", {60, 0, 30, 0}, 16 * 170},
        {"everything", {100, 50, 10, 25}, 16 * 250},
    };
    for (const auto& tc : cases) {
        NetworkSimulator sim(tc.conditions, 3);
        auto got = Drive(sim, 2000, true);
        ASSERT_EQ(got.size(), 2000u) << tc.name;
        for (int i = 0; i < 2000; ++i) {
            EXPECT_EQ(got[i].number, i) << tc.name;
            // The lower limit is latency minus jitter, 20 ms in the second case, and is held at
            // zero because nothing arrives before it is sent.
            EXPECT_GE(got[i].atMs - i * 5, std::max(0, tc.conditions.latencyMs - tc.conditions.jitterMs))
                << tc.name;
            EXPECT_LE(got[i].atMs - i * 5, tc.maxDelayMs) << tc.name;
        }
        // This must hold in the last case too, where a quarter of unreliable messages would be
        // doubled.
        EXPECT_EQ(sim.duplicated(), 0u) << tc.name;
        if (tc.conditions.lossPercent > 0) {
            // For reliable traffic the counter means failed attempts, not missing messages: all
            // 2000 arrived.
            EXPECT_GT(sim.lost(), 0u) << tc.name << ": lost attempts were resent";
        }
    }
}

TEST(NetworkSimulator, TheSameSeedGivesTheSameDeliveries) {
    NetworkConditions c;
    c.latencyMs = 40;
    c.jitterMs = 30;
    c.lossPercent = 15;
    c.duplicatePercent = 15;
    NetworkSimulator a(c, 42), b(c, 42), other(c, 43);
    auto ga = Drive(a, 500, false), gb = Drive(b, 500, false), go = Drive(other, 500, false);
    auto same = [](const std::vector<Arrival>& x, const std::vector<Arrival>& y) {
        // Given both end iterators, std::equal also compares the lengths, so runs that lost
        // different numbers of messages differ without reading past the shorter one.
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const Arrival& p, const Arrival& q) {
            return p.number == q.number && p.atMs == q.atMs;
        });
    };
    EXPECT_TRUE(same(ga, gb));
    EXPECT_FALSE(same(ga, go));
}

}  // namespace
}  // namespace kestrel::test
