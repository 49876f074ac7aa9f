#pragma once
// Game state that looks process-wide but belongs to one client: the enabled settings
// asset, the shared random generator and the application's frame settings.
//
// Each World gets its own WorldGlobals (a world service, created on first use), so N
// clients in one process never share run-time state. Code outside any world (tools,
// loading before the first world) uses the process-wide instance.
#include "platform/base/Random.h"
#include "platform/core/World.h"

#include <cstdint>
#include <memory>

namespace kestrel {

class KestrelConfig;

class WorldGlobals {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x6b65737472656c31ULL;

    KestrelConfig* config = nullptr;
    std::unique_ptr<KestrelConfig> ownedConfig;
    Random rng{kDefaultSeed};
    int targetFrameRate = -1;  // -1: as fast as the clock allows
    bool runInBackground = false;

    WorldGlobals();
    ~WorldGlobals();
    WorldGlobals(const WorldGlobals&) = delete;
    WorldGlobals& operator=(const WorldGlobals&) = delete;

    // The current world's globals, or the process-wide ones outside any world.
    static WorldGlobals& Current();
    static WorldGlobals& Of(World& world);
    static WorldGlobals& Process();
};

}  // namespace kestrel
