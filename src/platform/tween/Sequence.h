#pragma once
// Handle to a sequence: tweens and callbacks placed on one timeline, which then loops,
// eases (Linear by default), delays and completes like a single tween.
// Add a tween before it has run (in the frame it was created); its own delay, loops and
// ease count inside the sequence, and it no longer runs on its own.
#include "platform/tween/Tween.h"

#include <functional>

namespace kestrel {

class Sequence : public Tween {
public:
    Sequence() = default;
    Sequence(std::weak_ptr<TweenRegistry> registry, TweenId id) : Tween(std::move(registry), id) {}

    // At the current end of the sequence.
    Sequence& Append(const Tween& tween);
    // At the start of the tween added last (runs alongside it).
    Sequence& Join(const Tween& tween);
    // At `time` seconds from the sequence's start.
    Sequence& Insert(float time, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    // Length of one pass, without delay and loops.
    float Duration() const;

    Sequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& OnComplete(std::function<void()> callback) { Tween::OnComplete(std::move(callback)); return *this; }
    Sequence& SetUnscaled(bool unscaled = true) { Tween::SetUnscaled(unscaled); return *this; }
    Sequence& SetTarget(const void* target) { Tween::SetTarget(target); return *this; }

private:
    void Place(const Tween& tween, double start);
    TweenState* Editable() const;
};

}  // namespace kestrel
