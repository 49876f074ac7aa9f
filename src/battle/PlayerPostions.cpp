/*
 * Shuffles the start points and deals them out one by one.
 */
#include "battle/PlayerPostions.h"

#include "foundation/Util.h"
#include "platform/base/Log.h"

namespace kestrel {

void PlayerPostions::Shuffer() {
    Util::shuffle(Util::rng(world()), playerPositions);
}

glm::vec3 PlayerPostions::GetNext() {
    if (playerPositions.empty()) {
        Log::Error("No start point on the map");
        return glm::vec3(0.0f);
    }
    glm::vec3 point = playerPositions[index % playerPositions.size()];
    // Wrapping here keeps index in range: with 3 points, index 2 is followed by 0.
    index = (index + 1) % playerPositions.size();
    return point;
}

}  // namespace kestrel
