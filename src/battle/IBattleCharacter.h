#pragma once
// What the battle conductor and the spawner need from a battle character. The character's
// manager component implements it (by forwarding to its own operations), so this library
// never depends on the character's: the spawner builds a hero from its template and finds
// this interface on the new object.
#include "foundation/HeroType.h"

#include <cstdint>
#include <string>

namespace kestrel {

class IBattleCharacter {
public:
    virtual ~IBattleCharacter() = default;

    // Initiation of a player's character with its view id (health from the hero data);
    // false when it was initiated already.
    virtual bool BattleInitiate(int viewId) = 0;
    // Initiation of a bot: its view id is also its bot id; healthInit -1 for the hero's own.
    virtual bool BattleInitiateBot(int viewId, HeroType hero, std::uint8_t heroLevel,
                                   const std::string& displayName, int healthInit) = 0;

    virtual int BattlePlayerId() const = 0;  // the view id
    virtual HeroType BattleHero() const = 0;
    virtual int BattleHeroLevel() const = 0;
    virtual std::string BattleDisplayName() const = 0;
    virtual bool BattleIsDead() const = 0;

    // Plays the death (runs once) and the victory of the last one standing.
    virtual void BattleDead() = 0;
    virtual void BattleVictory() = 0;
    virtual void BattleShowHealthBar(bool visible) = 0;
    // A copy whose owner's calls may have been missed (a connection was lost on the way)
    // takes its health from the owner's next state update.
    virtual void BattleTakeStreamedHealth() {}
};

}  // namespace kestrel
