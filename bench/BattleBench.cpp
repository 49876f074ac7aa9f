// Whole headless battles: speed against real time, and the frame cost with 15 characters
// (14 bots and the pilot) walking on the path-finding grid.
#include "flow/BattleContent.h"
#include "flow/BattleSession.h"
#include "flow/HeadlessBattle.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

std::shared_ptr<const kestrel::BattleContent> Content() {
    static const auto content = kestrel::BattleContent::Load(kestrel::ContentFiles::ResolveDir());
    return content;
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One offline battle per iteration (seeds 1, 2, ...): battle seconds simulated per wall second.
void BM_OfflineBattle(benchmark::State& state) {
    kestrel::Log::SetEnabled(false);
    auto content = Content();
    std::uint64_t seed = 1;
    double battleSeconds = 0, wallSeconds = 0, frames = 0;
    for (auto _ : state) {
        kestrel::BattleOptions options;
        options.seed = seed++;
        options.bots = 14;
        options.startPhase = 30;
        const auto start = std::chrono::steady_clock::now();
        auto outcome = kestrel::HeadlessBattle::RunOffline(content, options);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        battleSeconds += outcome.document["frames"].get<double>() * options.frameSeconds;
        frames += outcome.document["frames"].get<double>();
        if (outcome.status != kestrel::HeadlessBattle::kOk) state.SkipWithError(outcome.problem.c_str());
    }
    state.counters["realtimeFactor"] = battleSeconds / wallSeconds;
    state.counters["framesPerBattle"] = frames / double(state.iterations());
    state.counters["peakRssMB"] = PeakRssMb();
}
BENCHMARK(BM_OfflineBattle)->Iterations(5)->Unit(benchmark::kMillisecond);

// The cost of one frame once the battle runs, with all 15 characters alive at first.
void BM_BattleFrame(benchmark::State& state) {
    kestrel::Log::SetEnabled(false);
    kestrel::World world;
    world.AddSystem<kestrel::RealtimeSystem>();
    kestrel::BattleOptions options;
    options.seed = 3;
    options.startPhase = 5;
    kestrel::BattleSession session(world, Content(), options);
    if (!session.EnterOffline()) {
        state.SkipWithError("no offline room");
        return;
    }
    while (!session.IsPlaying()) world.Step(options.frameSeconds);
    std::vector<double> costs;
    costs.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.Step(options.frameSeconds);
        costs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        session.AfterFrame();
    }
    std::sort(costs.begin(), costs.end());
    state.counters["medianUs"] = costs[costs.size() / 2];
    state.counters["p99Us"] = costs[costs.size() * 99 / 100];
}
// 3000 frames: a minute of battle from the start, while most characters are alive.
BENCHMARK(BM_BattleFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
