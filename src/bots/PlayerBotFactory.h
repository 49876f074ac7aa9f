#pragma once
// Gives every bot character of a world its brain (through the characters' createBot hook),
// and the headless local player a pilot: the same brain driving a human's character.
namespace kestrel {

class PlayerBot;
class PlayerManager;
class World;

class PlayerBotFactory {
public:
    static void Install(World& world);
    // Adds a pilot brain to a human's character controlled here (null if it has one).
    static PlayerBot* AttachPilot(PlayerManager& character);
};

}  // namespace kestrel
