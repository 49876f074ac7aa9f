#pragma once
// The room-information line of the battle's waiting screen, with its colour markup:
// "#RoomId: <name>" and "#Player: <members>/<seats>", the figures in yellow.
#include "battle/GameManager.h"

#include <string>

namespace kestrel {

class RoomInfoText {
public:
    static std::string Format(const GameManager::RoomInfo& room);
};

}  // namespace kestrel
