/*
 * Implements the tween handle, which holds an id and a weak registry pointer instead of the tween
 * itself. The setters look the state up again through State and do nothing when it is gone. Kill
 * is passed on to the registry.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/TweenRegistry.h"

#include <algorithm>

namespace kestrel {

TweenState* Tween::State() const {
    auto registry = registry_.lock();
    if (!registry) return nullptr;
    TweenState* s = registry->Find(id_);
    // A killed tween can stay in the registry until it is compacted, so it is treated as already
    // gone.
    return s != nullptr && !s->killed ? s : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenState* s = State()) s->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenState* s = State()) s->delay = std::max(0.0, static_cast<double>(seconds));
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenState* s = State()) {
        // Any negative count becomes -1 (endless) and 0 becomes 1, so -3 gives -1.
        s->loops = loops < 0 ? -1 : std::max(loops, 1);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenState* s = State()) s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (TweenState* s = State()) s->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    if (TweenState* s = State()) s->target = target;
    return *this;
}

void Tween::AddAliveCheck(std::function<bool()> check) {
    TweenState* s = State();
    if (s == nullptr) return;
    if (s->alive) {
        // Checks add up: the earlier one is moved into the new function and runs first, and the
        // tween counts as alive while both hold.
        s->alive = [first = std::move(s->alive), second = std::move(check)] { return first() && second(); };
    } else {
        s->alive = std::move(check);
    }
}

void Tween::Kill(bool complete) {
    if (auto registry = registry_.lock()) registry->Kill(id_, complete);
}

bool Tween::IsActive() const { return State() != nullptr; }

float Tween::TotalDuration() const {
    TweenState* s = State();
    return s ? static_cast<float>(s->Total()) : 0.0f;
}

}  // namespace kestrel
