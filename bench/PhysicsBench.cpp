// Cost of the physics step and of queries on a battle-sized map: a 140 x 140 block of
// scenery, characters walking by velocity, each with a trigger sensor, and item triggers.
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace kestrel {
namespace {

class Wander : public Component {
public:
    explicit Wander(glm::vec3 velocity) : velocity_(velocity) {}
    void FixedUpdate() override {
        if (++steps_ % 100 == 0) velocity_ = -velocity_;
        gameObject().GetComponent<Rigidbody>()->SetVelocity(velocity_);
    }

private:
    glm::vec3 velocity_;
    int steps_ = 0;
};

void BuildMap(World& world, int characters) {
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) * 2 - 1;
    };
    for (int i = 0; i < 300; ++i) {  // buildings and walls
        GameObject& o = world.CreateObject("wall");
        o.transform().SetPosition({next() * 70, 0, next() * 70});
        o.transform().SetEulerAngles({0, next() * 180, 0});
        o.AddComponent<BoxCollider>(glm::vec3(2 + next(), 3, 2 + next()));
    }
    for (int i = 0; i < 24; ++i) {  // items lying on the map
        GameObject& o = world.CreateObject("item");
        o.transform().SetPosition({next() * 60, 0, next() * 60});
        o.AddComponent<SphereCollider>(0.5f).SetTrigger(true);
    }
    for (int i = 0; i < characters; ++i) {
        GameObject& o = world.CreateObject("hero");
        o.layer = Layers::Player;
        o.transform().SetPosition({next() * 60, 0, next() * 60});
        o.AddComponent<SphereCollider>(0.5f);
        Rigidbody& rb = o.AddComponent<Rigidbody>();
        rb.SetFreezeRotation(true);
        o.AddComponent<Wander>(glm::vec3(next() * 6, 0, next() * 6));
        GameObject& sensor = world.CreateObject("sensor");
        sensor.transform().SetParent(&o.transform(), false);
        sensor.AddComponent<SphereCollider>(2.0f).SetTrigger(true);
    }
}

// One frame of exactly one physics step.
void BM_PhysicsStep(benchmark::State& state) {
    World world;
    BuildMap(world, int(state.range(0)));
    world.Step(0.02f);
    for (auto _ : state) world.Step(0.02f);
}
BENCHMARK(BM_PhysicsStep)->Arg(12)->Arg(50)->Unit(benchmark::kMicrosecond);

// One sphere query, with and without picking up code's moves first (1, 0), and for the
// characters' layer only, as the bots search (2).
void BM_OverlapSphere(benchmark::State& state) {
    World world;
    BuildMap(world, 12);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    physics.autoSyncTransforms = state.range(0) != 0;
    const int mask = state.range(0) == 2 ? Layers::ToMask(Layers::Player) : PhysicsWorld::AllLayers;
    world.Step(0.02f);
    float x = 0;
    for (auto _ : state) {
        x = x > 60 ? -60 : x + 1.3f;
        benchmark::DoNotOptimize(physics.OverlapSphere({x, 0, x * 0.5f}, 7.0f, mask));
    }
}
BENCHMARK(BM_OverlapSphere)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrel
