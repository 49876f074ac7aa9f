#pragma once
// What is left on the map for a moment where a hero was knocked out: a copy of its figure that
// falls over backwards through the reaction layer's Die state and sinks away, and a ring in the
// hero's colour that spreads over the ground and fades. The character itself leaves the map at
// once; the copy takes no part in the battle and removes itself when its fall is over.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class DiscRenderer;
class GameObject;
class PlayerManager;

class FallenFigure : public Component {
public:
    static constexpr float kSeconds = 1.3f;      // until the copy is gone
    static constexpr float kRingSeconds = 0.6f;  // the ring's spread
    static constexpr float kRingRadius = 2.6f;

    // Leaves a falling copy of the hero's figure at its place; null when it has no figure.
    static GameObject* Spawn(PlayerManager& hero);

    Ref<DiscRenderer> ring;

    void Update() override;

private:
    float age_ = 0;
};

}  // namespace kestrel
