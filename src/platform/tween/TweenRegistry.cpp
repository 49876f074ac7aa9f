/*
 * Owns the tween states, advances the top-level ones and frees them once killed. Add stores a
 * state in top_ and indexes it in byId_; Nest moves it into a sequence while the index still
 * points at it. Callbacks may re-enter during Tick or Kill, so the ticking_ counter holds back
 * Compact, and tweens are marked killed first and removed later.
 */
#include "platform/tween/TweenRegistry.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace kestrel {

TweenState& TweenRegistry::Add(std::unique_ptr<TweenState> state) {
    // Ids start at 1, so the id 0 of a default handle matches nothing.
    state->id = nextId_++;
    TweenState& ref = *state;
    byId_[ref.id] = &ref;
    top_.push_back(std::move(state));
    return ref;
}

TweenState* TweenRegistry::Find(TweenId id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void TweenRegistry::Tick(float deltaTime, float unscaledDeltaTime) {
    ++ticking_;
    std::size_t count = top_.size();  // tweens made during this pass wait for the next
    for (std::size_t i = 0; i < count; ++i) {
        // Callbacks can add tweens and make top_ reallocate; the state itself stays where it is on
        // the heap, so this pointer remains usable.
        TweenState* s = top_[i].get();
        if (s == nullptr || s->killed) continue;
        s->elapsed += static_cast<double>(s->unscaled ? unscaledDeltaTime : deltaTime);
        double total = s->Total();
        try {
            // Time is capped at the end: 0.9 s elapsed plus a 0.2 s frame renders a 1 s tween at
            // 1.0, not 1.1.
            s->Render(std::min(s->elapsed, total));
        } catch (const std::exception& e) {
            Log::Error("[ex] tween callback failed: {0}", e.what());
            s->killed = true;
        }
        if (s->elapsed >= total) s->killed = true;  // finished: completion was reported by Render
    }
    --ticking_;
    Compact();
}

bool TweenRegistry::Kill(TweenId id, bool complete) {
    TweenState* s = Find(id);
    if (s == nullptr || s->killed) return false;
    if (complete) {
        ++ticking_;
        try {
            s->Finish();
        } catch (const std::exception& e) {
            Log::Error("[ex] tween callback failed: {0}", e.what());
        }
        --ticking_;
    }
    s->killed = true;
    // Compact frees top-level states, so a killed child stays marked inside its sequence until
    // that sequence goes.
    Compact();
    return true;
}

int TweenRegistry::KillTarget(const void* target, bool complete) {
    if (target == nullptr) return 0;
    // Ids are collected first because Kill can erase entries from byId_, which would break the
    // loop over it. Nested tweens are matched too.
    std::vector<TweenId> ids;
    for (const auto& [id, s] : byId_) {
        if (s->target == target && !s->killed) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());  // oldest first, independent of hashing
    int killed = 0;
    for (TweenId id : ids) killed += Kill(id, complete) ? 1 : 0;
    return killed;
}

void TweenRegistry::KillAll(bool complete) {
    std::vector<TweenId> ids;
    for (const auto& s : top_) {
        if (s && !s->killed) ids.push_back(s->id);
    }
    for (TweenId id : ids) Kill(id, complete);
}

bool TweenRegistry::Nest(TweenId child, TweenState& sequence, double start) {
    TweenState* s = Find(child);
    if (s == nullptr || s->killed || s == &sequence) return false;
    if (s->parent != nullptr) {
        Log::Warning("A tween can be in one sequence only");
        return false;
    }
    auto it = std::find_if(top_.begin(), top_.end(), [&](const auto& p) { return p.get() == s; });
    if (it == top_.end()) return false;
    if (s->started) Log::Warning("A running tween was moved into a sequence; it restarts there");
    if (s->loops < 0) {
        Log::Warning("Endless loops inside a sequence run once");
        // An endless child would have an infinite total and make the sequence's duration infinite.
        s->loops = 1;
    }
    std::unique_ptr<TweenState> owned = std::move(*it);  // the empty slot is compacted away later
    owned->parent = &sequence;
    owned->elapsed = 0;
    // The total includes delay and loops: two 0.5 s passes after a 0.2 s delay, placed at 1, end
    // at 2.2.
    double end = start + owned->Total();
    sequence.AddItem({start, std::move(owned), nullptr});
    sequence.duration = std::max(sequence.duration, end);
    sequence.lastItemStart = start;
    Compact();
    return true;
}

std::size_t TweenRegistry::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(top_.begin(), top_.end(), [](const auto& s) { return s && !s->killed; }));
}

bool TweenRegistry::IsTweening(const void* target) const {
    return std::any_of(byId_.begin(), byId_.end(),
                       [&](const auto& entry) { return entry.second->target == target && !entry.second->killed; });
}

// Removes the ids of the state and its nested children before the memory is freed, or byId_ would
// keep dangling pointers.
void TweenRegistry::Forget(TweenState& state) {
    byId_.erase(state.id);
    for (auto& item : state.items) {
        if (item.child) Forget(*item.child);
    }
}

void TweenRegistry::Compact() {
    // Erasing during a pass would shift the slots Tick is indexing, so a later call does the
    // removal.
    if (ticking_ > 0) return;
    auto dead = [](const std::unique_ptr<TweenState>& s) { return !s || s->killed; };
    for (auto& s : top_) {
        if (s && s->killed) Forget(*s);
    }
    top_.erase(std::remove_if(top_.begin(), top_.end(), dead), top_.end());
}

}  // namespace kestrel
