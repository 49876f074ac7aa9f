#pragma once
// Poses a figure from its animation state machine before it is drawn: the base layer's walk
// (its stride through the Walk state, blended in and out over a transition), the skill layer's
// attacks (progress through the attack state, the weapon of that attack in hand), victory, and
// the reaction layer's flinch when hit and fall when knocked out.
// A figure without an animator only breathes, on the world's clock.
#include "platform/visual/FigureRenderer.h"

namespace kestrel {

class Animator;

class FigurePoser {
public:
    static constexpr float kBreathSeconds = 2.4f;

    static FigurePose PoseOf(const Animator* animator, float worldTime);
    // The weapon an attack state holds, or None.
    static WeaponStance StanceOf(const Animator* animator);
    static void Apply(FigureRenderer& figure, const Animator* animator, float worldTime);
};

}  // namespace kestrel
