/*
 * Holds a world's animators by reference and steps each active one by the frame's delta, after
 * dropping references that have gone empty. Registering twice changes nothing.
 */
#include "platform/anim/AnimatorSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {

AnimatorSystem& AnimatorSystem::Of(World& world) {
    if (auto* system = world.GetSystem<AnimatorSystem>()) return *system;
    return world.AddSystem<AnimatorSystem>();
}

void AnimatorSystem::Register(Animator& animator) {
    for (const auto& a : animators_) {
        if (a.get() == &animator) return;
    }
    animators_.emplace_back(animator);
}

void AnimatorSystem::OnUpdate(World&, float deltaTime) {
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    // Index loop: an animator may wake (and register) while others are advanced.
    for (std::size_t i = 0, n = animators_.size(); i < n; ++i) {
        // The count was fixed before the loop, so an animator registered during it first advances
        // at the next update.
        Animator* animator = animators_[i].get();
        if (animator && animator->isActiveAndEnabled() && !animator->destroying()) animator->Advance(deltaTime);
    }
}

}  // namespace kestrel
