#pragma once
// Adds a hero's perception parts to its battle object: the sensor and the auto-target on
// trigger children (untagged, so grass, doors and items never take them for a character),
// the target marker, and the disguise. The hero template builder calls this once.
namespace kestrel {

class GameObject;
class PlayerManager;

class PerceptionParts {
public:
    static constexpr float kTargetCapsuleHeight = 2.0f;

    static void Attach(GameObject& hero, PlayerManager& manager);
};

}  // namespace kestrel
