#pragma once
// Owns every tween of one TweenSystem and ticks the top-level ones. Handles reach it
// through a weak pointer, so a handle outliving its system is harmless.
//
// What may happen during Tick (from completion callbacks and sequence callbacks):
// creating tweens (first ticked by the next Tick), killing any tween (itself included),
// appending to sequences that have not started. Killed and finished tweens are removed
// after the pass.
#include "platform/tween/TweenState.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kestrel {

class TweenRegistry {
public:
    TweenState& Add(std::unique_ptr<TweenState> state);
    TweenState* Find(TweenId id) const;

    void Tick(float deltaTime, float unscaledDeltaTime);

    // Stops a tween; with `complete` it first jumps to its end and reports completion.
    bool Kill(TweenId id, bool complete);
    int KillTarget(const void* target, bool complete);
    void KillAll(bool complete);

    // Moves a top-level tween into `sequence` at `start`; false when it cannot.
    bool Nest(TweenId child, TweenState& sequence, double start);

    std::size_t ActiveCount() const;
    bool IsTweening(const void* target) const;

private:
    void Forget(TweenState& state);
    void Compact();

    std::vector<std::unique_ptr<TweenState>> top_;
    std::unordered_map<TweenId, TweenState*> byId_;
    TweenId nextId_ = 1;
    int ticking_ = 0;
};

}  // namespace kestrel
