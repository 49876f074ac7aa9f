#pragma once
// Game state that belongs to one client but has no object of its own: the enabled settings
// asset, the world's seeded random generator and the application's frame settings.
//
// Each World has its own WorldGlobals (a world service holding plain values, added by the
// first Of(world)), so N clients in one process never share run-time state. There is no
// process-wide copy: code without a world has no settings and must be given a generator.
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

    static WorldGlobals& Of(World& world);
};

}  // namespace kestrel
