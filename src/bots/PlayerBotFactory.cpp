/*
 * Adds the PlayerBot brain by two routes: a hook that serves bot characters on request, and a
 * direct call that puts a pilot on a human's character.
 */
#include "bots/PlayerBotFactory.h"

#include "bots/PlayerBot.h"
#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

void PlayerBotFactory::Install(World& world) {
    CharacterLinks::Of(world).createBot = [](PlayerManager& bot) -> BasePlayerComponent* {
        return &bot.gameObject().AddComponent<PlayerBot>();
    };
}

PlayerBot* PlayerBotFactory::AttachPilot(PlayerManager& character) {
    if (character.gameObject().GetComponent<PlayerBot>()) return nullptr;
    auto& pilot = character.gameObject().AddComponent<PlayerBot>();
    // Set before OnInitiate, so initiation already sees a pilot.
    pilot.pilot = true;
    pilot.OnInitiate(character);
    return &pilot;
}

}  // namespace kestrel
