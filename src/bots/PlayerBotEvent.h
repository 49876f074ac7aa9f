#pragma once
// What a behaviour tells the bot controller: something found, lost, started or stopped.
#include "bots/PlayerBotTypes.h"
#include "platform/core/Ref.h"

namespace kestrel {

class ItemOnMap;
class PlayerManager;

struct PlayerBotEvent {
    PlayerBotEventType EventType = PlayerBotEventType::FOUND_ITEM;
    Ref<ItemOnMap> item;
    Ref<PlayerManager> player;
};

}  // namespace kestrel
