/*
 * Fills a heap with 300 pseudo-random keys, lowers a third of them and drains it, checking the
 * order against a parallel key array. A second part covers equal keys and reuse after Clear.
 */
#include "platform/pathfinding/NodeHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kestrel::test {
namespace {

TEST(NodeHeap, PopsInKeyOrderWithDecreaseKeyAndTiesToTheSmallerEstimate) {
    NodeHeap heap;
    heap.Reset(300);
    std::vector<float> key(300);
    std::uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // Gives 0 to 99.9 in steps of 0.1, so two nodes can share a key; the order check below
        // therefore accepts equal neighbours.
        return float((seed >> 8) % 1000u) / 10.0f;
    };
    for (int n = 0; n < 300; ++n) {
        key[n] = next();
        heap.PushOrDecrease(n, key[n], 1);
    }
    for (int n = 0; n < 300; n += 3) {
        float lower = key[n] * 0.5f;
        heap.PushOrDecrease(n, lower, 1);      // decreased
        heap.PushOrDecrease(n, key[n] + 5, 1);  // a higher key is ignored
        key[n] = lower;
    }
    EXPECT_EQ(heap.size(), 300u);
    std::vector<bool> seen(300, false);
    float last = -1;
    while (!heap.empty()) {
        int n = heap.PopMin();
        EXPECT_FALSE(seen[n]);
        EXPECT_FALSE(heap.Contains(n));
        seen[n] = true;
        EXPECT_GE(key[n], last);
        last = key[n];
    }

    // The keys tie at 10, so the estimates 4, 2 and 3 decide and node 8 leaves first.
    heap.PushOrDecrease(7, 10, 4);
    heap.PushOrDecrease(8, 10, 2);
    heap.PushOrDecrease(9, 10, 3);
    EXPECT_EQ(heap.PopMin(), 8);
    heap.Clear();
    EXPECT_TRUE(heap.empty());
    EXPECT_FALSE(heap.Contains(7));
    heap.PushOrDecrease(7, 1, 0);  // usable again after Clear
    EXPECT_EQ(heap.PopMin(), 7);
}

}  // namespace
}  // namespace kestrel::test
