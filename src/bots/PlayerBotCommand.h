#pragma once
// A command from the bot controller to all of its behaviours. The item commands carry the
// item, the player commands the character (checked handles: either may be gone by the
// time a behaviour looks).
#include "bots/PlayerBotTypes.h"
#include "platform/core/Ref.h"

namespace kestrel {

class ItemOnMap;
class PlayerManager;

struct PlayerBotCommand {
    PlayerBotCommandType CommandType = PlayerBotCommandType::FIND_ITEM;
    Ref<ItemOnMap> item;
    Ref<PlayerManager> player;
};

}  // namespace kestrel
