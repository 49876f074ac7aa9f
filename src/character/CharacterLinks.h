#pragma once
// What the characters of one world tell, and ask of, the parts of the game above them:
// the battle lifecycle (deaths, the local hero), the HUD (floating numbers, the zone
// warning), sounds, the character registry and the bot brain. One per world
// (CharacterLinks::Of(world)); whoever provides a part subscribes or fills the hook. With
// nothing attached the character works on its own (tests, tools).
#include "platform/base/Event.h"

#include <cstdint>
#include <functional>

namespace kestrel {

class BasePlayerComponent;
class PlayerManager;
class World;

class CharacterLinks {
public:
    static CharacterLinks& Of(World& world);

    // The owner saw its character's health reach 0: (killer id, victim id). Raised besides
    // the GameManager's OnDeadHandle, which numbers and broadcasts the death.
    Event<std::int16_t, std::int16_t> OnDeadReport;
    // The local human's own hero was initiated (after GameManager.Initiate): audio listener etc.
    Event<PlayerManager&> OnLocalHeroInitiate;
    // A damage number (negative) or a healed amount (positive, green) at the character.
    Event<PlayerManager&, std::int32_t> OnDamageNumber;
    Event<PlayerManager&, std::int32_t> OnHealNumber;
    // The local human's hero left the safe zone.
    Event<PlayerManager&> OnZoneWarning;
    // A character was knocked out and is about to leave the map (its object is still active, at
    // its last place): raised once, on every client, for the fall the screens show.
    Event<PlayerManager&> OnHeroFallen;
    // A human's hero took a weapon ("pick_up").
    Event<PlayerManager&> OnPickUpSound;

    // The character with that player id, for bullet removal (null when unknown); without
    // it the GameManager's registry is asked.
    std::function<PlayerManager*(std::int16_t playerId)> getPlayer;
    // Makes the bot brain of a bot character; without it a bot has none.
    std::function<BasePlayerComponent*(PlayerManager& bot)> createBot;
};

}  // namespace kestrel
