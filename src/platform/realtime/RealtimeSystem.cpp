/*
 * Feeds the client its time: each frame start stores the world and services the client with NowMs,
 * which prefers a set clock to the world's unscaled time.
 */
#include "platform/realtime/RealtimeSystem.h"

#include "platform/core/World.h"
#include "platform/relaycore/LoopbackRelay.h"

#include <cmath>

namespace kestrel {

RealtimeSystem::RealtimeSystem(std::unique_ptr<RealtimeClient> client)
    : client_(client ? std::move(client) : std::make_unique<RealtimeClient>()) {
    if (!client_->hasOfflineRelay()) client_->SetOfflineRelay(&relay::LoopbackRelay::OfflineTransport);
}

RealtimeSystem& RealtimeSystem::Of(World& world) {
    if (auto* system = world.GetSystem<RealtimeSystem>()) return *system;
    auto& system = world.AddSystem<RealtimeSystem>();
    // Set now, since without a clock NowMs would give 0 until the first OnFrameStart.
    system.world_ = &world;
    return system;
}

std::int64_t RealtimeSystem::NowMs() const {
    if (clock_) return clock_();
    if (!world_) return 0;
    // Rounds to the nearest: 0.0166 s gives 17 ms.
    return static_cast<std::int64_t>(std::llround(world_->time().unscaledTimeAsDouble * 1000.0));
}

void RealtimeSystem::OnFrameStart(World& world) {
    world_ = &world;
    client_->Service(NowMs());
}

}  // namespace kestrel
