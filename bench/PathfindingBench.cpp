// A* on the battle-sized grid (140 x 140 nodes of 1 unit) with a city-like layout:
// blocks of buildings between streets, and a long wall that forces a detour.
#include "platform/pathfinding/AStarSearch.h"
#include "platform/pathfinding/GridGraph.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace kestrel {
namespace {

struct Box {
    float minX, minZ, maxX, maxZ;
};

// Deterministic building layout: 10 x 10 blocks of 14 units, streets 3 to 5 units wide,
// one or two buildings per block; with `wall`, a wall across the map open only at its east end.
std::vector<Box> City(bool wall) {
    // Every run must time the same map, so the layout hangs on a fixed seed and on the order of
    // the draws below: adding, removing or swapping one changes every block after it.
    std::vector<Box> boxes;
    std::uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so the draw comes from the
        // high half; unsigned overflow simply wraps.
        return int((seed >> 16) % std::uint32_t(n));
    };
    for (int bx = 0; bx < 10; ++bx) {
        for (int bz = 0; bz < 10; ++bz) {
            float x0 = -70.0f + bx * 14.0f, z0 = -70.0f + bz * 14.0f;
            // This is the margin on each side of the block. A margin of 1.5 leaves a building 14 -
            // 3 = 11 units wide, 2.5 leaves 9, and two neighbouring margins make up the street.
            float street = 1.5f + float(next(2));
            if (next(6) == 0) continue;  // a square
            if (next(3) == 0) {          // two houses side by side
                // The houses stop at 6.5 and start again at 8.5, which leaves an alley 2 units
                // wide between them.
                boxes.push_back({x0 + street, z0 + street, x0 + 6.5f, z0 + 14 - street});
                boxes.push_back({x0 + 8.5f, z0 + street, x0 + 14 - street, z0 + 14 - street});
            } else {
                boxes.push_back({x0 + street, z0 + street, x0 + 14 - street, z0 + 14 - street});
            }
        }
    }
    // Added after all the draws, so the buildings are the same with and without the wall.
    if (wall) boxes.push_back({-70, -1, 60, 1});
    return boxes;
}

// The callback holds a reference to the caller's boxes and runs on later scans too, so the boxes
// must outlive the returned grid.
GridGraph MakeGrid(const std::vector<Box>& boxes) {
    GridGraph grid({140, 140, 1.0f, {0, 0, 0}}, [&boxes](glm::vec3 c, float h) {
        for (const Box& b : boxes) {
            // Strict comparisons leave a cell open when it only touches a box. With h = 0.5, a
            // cell centred at x = 60.5 starts at 60, just where the wall ends, and is not blocked
            // by it.
            if (c.x + h > b.minX && c.x - h < b.maxX && c.z + h > b.minZ && c.z - h < b.maxZ) return true;
        }
        return false;
    });
    grid.Scan();
    return grid;
}

void Search(benchmark::State& state, bool wall, glm::vec3 from, glm::vec3 to) {
    auto boxes = City(wall);
    GridGraph grid = MakeGrid(boxes);
    AStarSearch search;
    Path path;
    for (auto _ : state) {
        path = search.FindPath(grid, from, to);
        benchmark::DoNotOptimize(path.points.data());
    }
    // Each iteration asks the same question of the same grid, so checking and counting the last
    // path is enough and stays out of the timing.
    if (!path.success()) state.SkipWithError(path.errorMessage.c_str());
    state.counters["expanded"] = path.expandedNodes;
    state.counters["length"] = path.Length();
    state.counters["corners"] = double(path.points.size());
    state.counters["walkable"] = grid.walkableCount();
}

void BM_AStarCornerToCorner(benchmark::State& state) { Search(state, false, {-69.5f, 0, -69.5f}, {69.5f, 0, 69.5f}); }
BENCHMARK(BM_AStarCornerToCorner)->Unit(benchmark::kMicrosecond);

// The points are 120 units apart, but rounding the wall's end at x = 60 takes two legs of about
// 134 units each.
void BM_AStarAcrossTheWall(benchmark::State& state) { Search(state, true, {-60, 0, -60}, {-60, 0, 60}); }
BENCHMARK(BM_AStarAcrossTheWall)->Unit(benchmark::kMicrosecond);

// Both ends lie 0.5 from a block edge, inside the 1.5 margin, so no building can cover them.
void BM_AStarShortHop(benchmark::State& state) { Search(state, false, {-69.5f, 0, 0.5f}, {-41.5f, 0, 13.5f}); }
BENCHMARK(BM_AStarShortHop)->Unit(benchmark::kMicrosecond);

// A bot-like mix: 64 fixed pairs of street points.
void BM_AStarMixedRequests(benchmark::State& state) {
    auto boxes = City(false);
    GridGraph grid = MakeGrid(boxes);
    std::vector<std::pair<glm::vec3, glm::vec3>> pairs;
    std::uint32_t seed = 7;
    auto coord = [&] {
        seed = seed * 1664525u + 1013904223u;
        // Gives steps of 0.01 from -69 to 68.99, which stays within the map.
        return -69.0f + float((seed >> 8) % 13800u) / 100.0f;
    };
    while (pairs.size() < 64) {
        // Braces evaluate their items from left to right, so the four draws, and with them the
        // pairs, come in a fixed order.
        glm::vec3 a{coord(), 0, coord()}, b{coord(), 0, coord()};
        pairs.emplace_back(a, b);
    }
    AStarSearch search;
    std::size_t i = 0;
    std::int64_t expanded = 0;
    for (auto _ : state) {
        Path p = search.FindPath(grid, pairs[i].first, pairs[i].second);
        expanded += p.expandedNodes;
        benchmark::DoNotOptimize(p.points.data());
        i = (i + 1) % pairs.size();
    }
    // The running total is divided by the iterations, so runs of different lengths can be
    // compared.
    state.counters["expanded/search"] = benchmark::Counter(double(expanded), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AStarMixedRequests)->Unit(benchmark::kMicrosecond);

void BM_GridScan(benchmark::State& state) {
    auto boxes = City(true);
    // MakeGrid has already scanned once, so the loop times repeated scans; an open cell is tested
    // against every box.
    GridGraph grid = MakeGrid(boxes);
    for (auto _ : state) {
        grid.Scan();
        benchmark::DoNotOptimize(grid.version());
    }
    state.counters["obstacles"] = double(boxes.size());
}
BENCHMARK(BM_GridScan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrel
