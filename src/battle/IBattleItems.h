#pragma once
// The battle's item spawner as the conductor uses it; found in the scene, optional.
namespace kestrel {

class IBattleCharacter;

class IBattleItems {
public:
    virtual ~IBattleItems() = default;
    // Sends the item layout to one actor that finished loading.
    virtual void SendLayoutTo(int actorNumber) = 0;
    // Drops a dead character's items (on the client that owned it).
    virtual void DropItemsOf(IBattleCharacter& dier) = 0;
};

}  // namespace kestrel
