// Cost of one frame of the main loop with many live objects.
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

namespace kestrel {
namespace {

class Mover : public Component {
public:
    void Update() override {
        glm::vec3 p = transform().localPosition();
        p.x += world().time().deltaTime;
        transform().SetLocalPosition(p);
    }
};

class Waiter : public Component {
public:
    void Start() override { StartRoutine(Loop()); }
    Routine Loop() {
        for (;;) co_await WaitSeconds(0.1f);
    }
};

void BM_WorldFrame(benchmark::State& state) {
    World world;
    const int objects = int(state.range(0));
    for (int i = 0; i < objects; ++i) {
        GameObject& o = world.CreateObject("o");
        o.AddComponent<Mover>();
        if (i % 4 == 0) o.AddComponent<Waiter>();  // a quarter also run a routine
    }
    world.Step(1.0f / 60.0f);
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_WorldFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Spawning and despawning pooled objects, plus the frame that follows.
void BM_PoolChurn(benchmark::State& state) {
    World world;
    Template bullet{"bullet", [](GameObject& o) { o.AddComponent<Mover>(); }};
    std::vector<GameObject*> live;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) live.push_back(&world.pools().Spawn(bullet));
        for (GameObject* o : live) world.pools().Despawn(*o);
        live.clear();
        world.Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_PoolChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrel
