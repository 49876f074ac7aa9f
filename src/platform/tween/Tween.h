#pragma once
// Handle to a running tween. Cheap to copy and always safe: once the tween has finished
// or been killed (or its system is gone) every call does nothing and IsActive() is false.
// Configure a tween right after creating it, in the same frame:
//   tweens.Move(transform, to, 0.3f).SetEase(Ease::OutBack).SetDelay(0.2f).OnComplete(fn);
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/LoopType.h"
#include "platform/tween/TweenState.h"

#include <functional>
#include <memory>

namespace kestrel {

class TweenRegistry;

class Tween {
public:
    Tween() = default;
    Tween(std::weak_ptr<TweenRegistry> registry, TweenId id) : registry_(std::move(registry)), id_(id) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // `loops` passes in all (1 = once); -1 loops forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Called once when the tween reaches its end (or is killed with complete = true);
    // replaces an earlier callback. Not called when it is killed or its target dies.
    Tween& OnComplete(std::function<void()> callback);
    // Runs on unscaled time (keeps going while the game is paused by timeScale = 0).
    Tween& SetUnscaled(bool unscaled = true);
    // The key KillTarget matches; object tweens set it to the object they animate.
    Tween& SetTarget(const void* target);
    // Stops quietly once `owner` is destroyed (for value tweens writing into an object).
    template <class T>
    Tween& SetLink(Ref<T> owner) {
        AddAliveCheck([owner] { return static_cast<bool>(owner); });
        return *this;
    }

    void Kill(bool complete = false);
    bool IsActive() const;
    // Delay plus all loops (infinite for endless loops); 0 for a dead handle.
    float TotalDuration() const;
    TweenId id() const { return id_; }

protected:
    TweenState* State() const;
    void AddAliveCheck(std::function<bool()> check);
    std::weak_ptr<TweenRegistry> registry_;
    TweenId id_ = 0;
};

}  // namespace kestrel
