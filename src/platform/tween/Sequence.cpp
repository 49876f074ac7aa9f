/*
 * Builds a timeline by placing tweens and callbacks at start times in a shared TweenState. The
 * builder methods go through Editable, which refuses a sequence that has started, and tweens are
 * then handed to TweenRegistry::Nest, which takes them off the top level. The state's duration
 * serves as the cursor for appending.
 */
#include "platform/tween/Sequence.h"

#include "platform/base/Log.h"
#include "platform/tween/TweenRegistry.h"

#include <algorithm>

namespace kestrel {

TweenState* Sequence::Editable() const {
    TweenState* s = State();
    if (s == nullptr || !s->isSequence) return nullptr;
    if (s->started) {
        Log::Warning("A sequence cannot change once it runs");
        return nullptr;
    }
    return s;
}

// Nest also moves the two marks Append and Join read: after a 2 s tween appended at 0 and a 3 s
// one joined to it, the duration is 3 and the next Append starts there.
void Sequence::Place(const Tween& tween, double start) {
    TweenState* s = Editable();
    auto registry = registry_.lock();
    if (s == nullptr || !registry) return;
    registry->Nest(tween.id(), *s, std::max(0.0, start));
}

Sequence& Sequence::Append(const Tween& tween) {
    if (TweenState* s = Editable()) Place(tween, s->duration);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (TweenState* s = Editable()) Place(tween, s->lastItemStart);
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    Place(tween, time);
    return *this;
}

// Leaves lastItemStart alone, so a Join after an interval still lines up with the last tween.
Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenState* s = Editable()) s->duration += std::max(0.0, static_cast<double>(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    TweenState* s = Editable();
    if (s != nullptr && callback) s->AddItem({s->duration, nullptr, std::move(callback)});
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    TweenState* s = Editable();
    if (s == nullptr || !callback) return *this;
    double at = std::max(0.0, static_cast<double>(time));
    s->AddItem({at, nullptr, std::move(callback)});
    s->duration = std::max(s->duration, at);
    return *this;
}

float Sequence::Duration() const {
    TweenState* s = State();
    return s ? static_cast<float>(s->duration) : 0.0f;
}

}  // namespace kestrel
