#pragma once
// One character in a player-list JSON (events 102 and 155).
#include "platform/base/Json.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace kestrel {

struct PlayerNetworkData {
    // The ground point: x is world x, y is world z.
    struct Position2D {
        float x = 0;
        float y = 0;
        bool operator==(const Position2D&) const = default;
    };

    Position2D position2D;
    std::int32_t viewId = 0;
    std::int32_t actorNumber = 0;  // the owner's actor; for bots their HeroType
    std::int32_t heroLevel = 0;    // 0 for players; for bots their level

    glm::vec2 Ground() const { return {position2D.x, position2D.y}; }
    bool operator==(const PlayerNetworkData&) const = default;
};

KESTREL_RECORD(PlayerNetworkData::Position2D, x, y)
KESTREL_RECORD(PlayerNetworkData, position2D, viewId, actorNumber, heroLevel)

}  // namespace kestrel
