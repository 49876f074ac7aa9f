/*
 * Turns a delayed call into a coroutine started on the owner, which ties its life to that
 * component.
 */
#include "foundation/Extention.h"

namespace kestrel {

namespace {

// Parameters are taken by value so they live in the coroutine frame; references would dangle once
// DelayCall returns.
Routine DelayRoutine(float seconds, std::function<void()> action) {
    co_await WaitSeconds(seconds);
    if (action) action();
}

}  // namespace

RoutineId Extention::DelayCall(Component& owner, float seconds, std::function<void()> action) {
    return owner.StartRoutine(DelayRoutine(seconds, std::move(action)));
}

}  // namespace kestrel
