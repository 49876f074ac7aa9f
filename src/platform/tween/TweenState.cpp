/*
 * Turns a local time into calls on a tween's callbacks or, for a sequence, on its items. Render
 * clamps the time, starts the tween if needed and picks the loop and the position in it. GotoLoop
 * mirrors odd Yoyo passes, then GotoPosition eases the position and applies the value or renders
 * the children. lastT_, lastLoop_ and seqPos_ keep the previous step, so crossings can be
 * detected. Callbacks may kill the tween, so killed is tested again between steps.
 */
#include "platform/tween/TweenState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrel {

double TweenState::Total() const {
    if (duration <= 0) return delay;
    if (loops < 0) return std::numeric_limits<double>::infinity();
    // Zero loops count as one; delay 0.5, duration 2 and loops 3 give 6.5.
    return delay + duration * std::max(loops, 1);
}

bool TweenState::CheckAlive() {
    if (killed) return false;
    if (alive && !alive()) killed = true;  // the target is gone: stop quietly
    return !killed;
}

void TweenState::AddItem(Item item) {
    auto at = std::upper_bound(items.begin(), items.end(), item.start,
                               [](double s, const Item& i) { return s < i.start; });
    items.insert(at, std::move(item));
}

void TweenState::Render(double t) {
    if (killed) return;
    // Before its start (a later item of a sequence): nothing until it has run once.
    if (t < 0 && !started) return;
    double total = Total();
    t = std::clamp(t, 0.0, total);
    // lastT_ begins at -1, outside the clamped range, so a first Render(0) still gets through.
    if (t == lastT_) return;
    double previous = lastT_;
    lastT_ = t;
    if (!CheckAlive()) return;

    // Once started, a rewind into the delay goes on and shows the start of the first loop.
    if (t < delay && !started) return;
    if (!started) {
        started = true;
        if (onStart) onStart();
        if (!CheckAlive()) return;
    }

    int loop = 0;
    double local = 0;
    double active = std::max(0.0, t - delay);
    if (duration <= 0) {
        local = 0;
    } else if (loops >= 0 && t >= total) {
        // At the very end floor would name one loop too many: with duration 2, loops 3, no delay
        // and t 6 it gives index 3, so loop 2 at local 2 is set directly.
        loop = std::max(loops, 1) - 1;
        local = duration;
    } else {
        double index = std::floor(active / duration);
        loop = index > 1e9 ? 1000000000 : static_cast<int>(index);
        local = std::clamp(active - index * duration, 0.0, duration);
    }

    if (lastLoop_ >= 0 && loop > lastLoop_) {
        // Pass through the end of each loop crossed (at most the last two of a long jump).
        int from = std::max(lastLoop_, loop - 2);
        for (int l = from; l < loop && !killed; ++l) {
            GotoLoop(l, duration);
            GotoLoop(l + 1, 0);
            // A new forward pass: callbacks at its start fire again.
            if (loopType == LoopType::Restart || (l + 1) % 2 == 0) seqPos_ = -1;
        }
    } else if (lastLoop_ >= 0 && loop < lastLoop_) {
        for (int l = lastLoop_; l > loop && !killed; --l) {
            GotoLoop(l, 0);
            GotoLoop(l - 1, duration);
        }
    }
    lastLoop_ = loop;
    if (killed) return;
    GotoLoop(loop, local);

    if (!killed && t >= total && previous < total) {
        completed_ = true;
        if (onComplete) onComplete();
    } else if (t < total) {
        completed_ = false;
    }
}

void TweenState::Finish() {
    if (killed) return;
    if (Total() < std::numeric_limits<double>::infinity()) {
        Render(Total());
        return;
    }
    // Endless: stop at the end of a forward pass.
    if (!started) {
        started = true;
        if (onStart) onStart();
    }
    if (!CheckAlive()) return;
    // Render cannot reach an infinite total, so the position is set directly; completed_ keeps a
    // second Finish from reporting again.
    GotoPosition(duration);
    if (!completed_ && !killed) {
        completed_ = true;
        if (onComplete) onComplete();
    }
}

void TweenState::GotoLoop(int loop, double local) {
    bool backwards = loopType == LoopType::Yoyo && loop % 2 == 1;
    GotoPosition(backwards ? duration - local : local);
}

void TweenState::GotoPosition(double pos) {
    if (!isSequence) {
        // A zero duration is evaluated at progress 1, so an instant tween goes straight to its
        // end.
        float progress = duration > 0 ? static_cast<float>(pos / duration) : 1.0f;
        if (pos >= duration) progress = 1.0f;
        float eased = EvaluateEase(ease, progress);
        if (CheckAlive() && apply) apply(eased);
        return;
    }
    double p = pos;
    if (ease != Ease::Linear && duration > 0) {
        p = std::clamp(static_cast<double>(EvaluateEase(ease, static_cast<float>(pos / duration))) * duration, 0.0,
                       duration);
        if (pos >= duration) p = duration;
    }
    double previous = seqPos_;
    seqPos_ = p;
    if (p >= previous) {
        // Indexed, with the size read anew each time, because a callback may add items and
        // invalidate iterators.
        for (std::size_t i = 0; i < items.size() && !killed; ++i) {
            Item& item = items[i];
            if (item.child) {
                // Negative for an item still ahead, which an unstarted child ignores.
                item.child->Render(p - item.start);
            } else if (item.callback && previous < item.start && item.start <= p) {
                // Copy: the callback may add to this sequence or kill it.
                auto callback = item.callback;
                // Fires once per forward crossing: with start 3, a step from 1 to 3 fires it and
                // the next from 3 to 5 does not.
                callback();
            }
        }
    } else {
        // Rewinding: later items first, so the earliest start values win.
        for (std::size_t i = items.size(); i-- > 0 && !killed;) {
            if (items[i].child) items[i].child->Render(p - items[i].start);
        }
    }
}

}  // namespace kestrel
