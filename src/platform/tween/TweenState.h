#pragma once
// The timeline of one tween or sequence. Internal to the tween system: game code holds
// Tween / Sequence handles instead.
//
// Timeline: `delay`, then `loops` passes of `duration` (loops < 0: endless). Render(t)
// puts everything in the state of local time t; it may go forwards or backwards (a
// sequence rewinding its children), and it is idempotent for the same t.
#include "platform/tween/Ease.h"
#include "platform/tween/LoopType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrel {

using TweenId = std::uint64_t;

class TweenState {
public:
    TweenId id = 0;
    double delay = 0;
    double duration = 0;  // one loop; for a sequence, the span of its items
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    const void* target = nullptr;

    std::function<bool()> alive;          // false once the tweened object is gone
    std::function<void()> onStart;        // captures start values when the first loop begins
    std::function<void(float)> apply;     // writes the value for an eased progress
    std::function<void()> onComplete;

    // Sequence contents, kept sorted by start time (insertion order among equals).
    struct Item {
        double start = 0;
        std::unique_ptr<TweenState> child;
        std::function<void()> callback;
    };
    bool isSequence = false;
    std::vector<Item> items;
    double lastItemStart = 0;  // where Join places the next item
    TweenState* parent = nullptr;

    // Run-time state.
    double elapsed = 0;  // top level only: time since creation
    bool started = false;
    bool killed = false;

    double Total() const;  // delay + all loops; infinite for endless loops
    void Render(double t);
    // Puts the tween at its end (Kill with complete) and reports completion once.
    void Finish();
    void AddItem(Item item);

private:
    void GotoLoop(int loop, double local);
    void GotoPosition(double pos);
    bool CheckAlive();

    double lastT_ = -1;
    int lastLoop_ = -1;
    double seqPos_ = -1;  // sequences: last position in the current loop
    bool completed_ = false;
};

}  // namespace kestrel
