#pragma once
// How one headless battle is set up.
#include "foundation/HeroType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

struct BattleOptions {
    std::uint64_t seed = 1;
    int bots = 14;
    std::optional<HeroType> hero;   // the local player's hero; unset: picked by the battle's seeded generator
    float startPhase = 30.0f;       // seconds before bots come and the start countdown runs
    float frameSeconds = 0.02f;     // the fixed frame of the headless clock
    float maxBattleSeconds = 1800;  // give up (no winner) after this much battle time
    double maxWallSeconds = 0;      // give up after this much real time (0: no bound)
    bool pilot = true;              // the local player fights (else it stands still)
    std::string roomName;           // relay room; "battle-<seed>" when empty
};

}  // namespace kestrel
