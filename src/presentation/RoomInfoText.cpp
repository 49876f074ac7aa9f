/*
 * Fills both lines through fmt; 3 players of 8 gives a yellow 3 and an uncoloured /8.
 */
#include "presentation/RoomInfoText.h"

#include <fmt/format.h>

namespace kestrel {

std::string RoomInfoText::Format(const GameManager::RoomInfo& room) {
    return fmt::format("#RoomId: <color=#FFEC00>{0}</color>\n#Player: <color=#FFEC00>{1}</color>/{2}",
                       room.name, room.players, room.maxPlayers);
}

}  // namespace kestrel
