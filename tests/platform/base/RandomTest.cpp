#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <set>
#include <vector>

namespace kestrel::test {
namespace {

TEST(Random, MatchesThePublishedPcg32Sequence) {
    // The reference generator's demo: seed 42, stream 54.
    Random rng(42, 54);
    for (std::uint32_t expected : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu}) {
        EXPECT_EQ(rng.NextUInt32(), expected);
    }
}

TEST(Random, DefaultStreamIsPinned) {
    // Pinned so that any change to seeding or stepping shows up (it changes every replay).
    Random rng(12345);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 4; ++i) first.push_back(rng.NextUInt32());
    EXPECT_EQ(first, (std::vector<std::uint32_t>{0x5421840fu, 0xbca9019bu, 0xc8519e77u, 0x9105380bu}));
    Random again(12345);
    EXPECT_EQ(again.NextUInt32(), first[0]);
    Random other(12346);
    EXPECT_NE(other.NextUInt32(), first[0]);
}

TEST(Random, IntegerRangesStayInBounds) {
    Random rng(7);
    std::set<int> twoToFour;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(rng.Range(1, 2), 1);
        twoToFour.insert(rng.Range(2, 4));
        int wide = rng.Range(-2147483647 - 1, 2147483647);
        EXPECT_LT(wide, 2147483647);
        int inclusive = rng.RangeInclusive(0, 4);
        EXPECT_GE(inclusive, 0);
        EXPECT_LE(inclusive, 4);
    }
    EXPECT_EQ(twoToFour, (std::set<int>{2, 3}));
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(5, 3), 5);
}

TEST(Random, FloatsStayInBounds) {
    Random rng(99);
    for (int i = 0; i < 5000; ++i) {
        float v = rng.Value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        float r = rng.Range(-10.0f, 10.0f);
        EXPECT_GE(r, -10.0f);
        EXPECT_LT(r, 10.0f);
    }
    EXPECT_EQ(rng.Range(3.0f, 3.0f), 3.0f);
}

TEST(Random, RangeIsRoughlyUniform) {
    // 6000 draws into 6 buckets: the chi-square statistic stays under 20.5, the 0.1 % critical
    // value for 5 degrees of freedom. The seed is fixed, so the test cannot flake.
    Random rng(2024);
    std::array<int, 6> counts{};
    for (int i = 0; i < 6000; ++i) ++counts[static_cast<std::size_t>(rng.Range(0, 6))];
    double chi = 0;
    for (int c : counts) chi += (c - 1000.0) * (c - 1000.0) / 1000.0;
    EXPECT_LT(chi, 20.5);
}

TEST(Random, ShuffleIsAPermutationAndLeavesTinyArraysAlone) {
    Random rng(5);
    std::vector<int> empty;
    rng.Shuffle(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{42};
    rng.Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{42});

    std::vector<int> items(20);
    std::iota(items.begin(), items.end(), 0);
    rng.Shuffle(items);
    std::vector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(items, expected);
}

TEST(Random, ShuffleSwapsFromTheEnd) {
    // The same draws made by hand: for n = count..2, swap n-1 with Below(n).
    Random a(77), b(77);
    std::array<char, 5> shuffled{'a', 'b', 'c', 'd', 'e'};
    std::array<char, 5> byHand = shuffled;
    a.Shuffle(std::span<char>(shuffled));
    for (std::size_t n = byHand.size(); n >= 2; --n) std::swap(byHand[n - 1], byHand[b.Below(static_cast<std::uint32_t>(n))]);
    EXPECT_EQ(shuffled, byHand);
}

}  // namespace
}  // namespace kestrel::test
