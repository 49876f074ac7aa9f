#pragma once
// Advances every enabled Animator of a world once per frame, in the update phase (after
// the components' Update), in the order the animators woke. Added to a world by the first
// Animator that wakes in it.
#include "platform/core/IWorldSystem.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kestrel {

class Animator;

class AnimatorSystem : public IWorldSystem {
public:
    static AnimatorSystem& Of(World& world);

    void Register(Animator& animator);
    void OnUpdate(World& world, float deltaTime) override;
    std::size_t animatorCount() const { return animators_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace kestrel
