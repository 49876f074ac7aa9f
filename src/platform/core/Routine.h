#pragma once
// Resumable routines on C++20 coroutines, owned by a Component and run by its World.
//
//   Routine Blink(int times) {
//       for (int i = 0; i < times; ++i) {
//           co_await WaitSeconds(0.5f);   // scaled time
//           co_await NextFrame{};
//       }
//       co_await OtherRoutine();        // nested: runs to its end first
//   }
//   RoutineId id = component.StartRoutine(Blink(3));
//
// A started routine runs at once up to its first wait. Where waits are resumed in the frame:
//   WaitSeconds, WaitRealSeconds, NextFrame, Until: after Update, at the earliest in the next frame;
//   PhysicsStep: after the next physics step; EndOfFrame: at the end of the current frame.
// Routines waiting in the same place resume in the order they were started.
// A routine is dropped (its coroutine frames destroyed) on StopRoutine/StopAllRoutines, when
// its owner is destroyed or when the owner's object is deactivated. Disabling the component
// alone does not stop it.
// An exception escaping a nested routine is rethrown where it was awaited; one escaping the
// outermost routine ends it and is logged.
// Captures of a coroutine lambda die with the lambda: pass the lambda itself to
// StartRoutine (it is kept alive with the routine), or use a function with parameters.
//
// Compiler trap (g++ 12): a lambda written inside a co_await expression must not capture
// by copy. `co_await Until([t] { ... })` destroys the copied `t` twice (a double free that
// ASan reports); `[&t]`, `[&]` and `[this]` are fine, since locals and parameters live in
// the coroutine frame while it waits. Name the lambda first if a copy is really needed:
//   auto ready = [t] { return !t; };
//   co_await Until(ready);
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace kestrel {

using RoutineId = std::uint64_t;  // 0: no routine

class Routine;

namespace detail {

struct RoutineTask;

enum class WaitKind : std::uint8_t { None, Seconds, RealSeconds, NextFrame, EndOfFrame, PhysicsStep, Until };

struct RoutinePromise {
    RoutineTask* task = nullptr;
    std::exception_ptr error;       // escaped from this routine
    std::exception_ptr childError;  // escaped from the routine this one awaits

    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

using RoutineHandle = std::coroutine_handle<RoutinePromise>;

void SuspendRoutine(RoutinePromise& promise, WaitKind kind, double seconds, std::function<bool()> until);
void PushChildRoutine(RoutinePromise& parent, RoutineHandle child);

}  // namespace detail

class Routine {
public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return bool(handle_); }
    // Hands the coroutine over (to the scheduler).
    detail::RoutineHandle Release() { return std::exchange(handle_, {}); }

    struct ChildAwaiter {
        detail::RoutineHandle child;
        detail::RoutineHandle parent{};
        bool await_ready() const noexcept { return !child; }
        void await_suspend(detail::RoutineHandle awaiting) {
            parent = awaiting;
            detail::PushChildRoutine(awaiting.promise(), child);
        }
        void await_resume() {
            if (parent && parent.promise().childError) {
                std::rethrow_exception(std::exchange(parent.promise().childError, nullptr));
            }
        }
    };
    // Nesting: `co_await Child();` runs the child to its end, then continues.
    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{Release()}; }

private:
    friend struct detail::RoutinePromise;
    explicit Routine(detail::RoutineHandle handle) : handle_(handle) {}
    detail::RoutineHandle handle_{};
};

inline Routine detail::RoutinePromise::get_return_object() noexcept {
    return Routine(RoutineHandle::from_promise(*this));
}

// Waits until `seconds` of scaled time have passed (never while timeScale is 0).
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineHandle h) const {
        detail::SuspendRoutine(h.promise(), detail::WaitKind::Seconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

// Waits until `seconds` of unscaled (frame) time have passed.
struct WaitRealSeconds {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineHandle h) const {
        detail::SuspendRoutine(h.promise(), detail::WaitKind::RealSeconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineHandle h) const {
        detail::SuspendRoutine(h.promise(), detail::WaitKind::NextFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineHandle h) const {
        detail::SuspendRoutine(h.promise(), detail::WaitKind::EndOfFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

struct PhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineHandle h) const {
        detail::SuspendRoutine(h.promise(), detail::WaitKind::PhysicsStep, 0, {});
    }
    void await_resume() const noexcept {}
};

// Continues at once when the condition already holds; otherwise checks it once per frame
// after Update. The condition must stay valid while the routine waits.
class Until {
public:
    explicit Until(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool await_ready() const { return !condition_ || condition_(); }
    void await_suspend(detail::RoutineHandle h) {
        detail::SuspendRoutine(h.promise(), detail::WaitKind::Until, 0, std::move(condition_));
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()> condition_;
};

namespace detail {
// Keeps a callable (and so a lambda's captures) alive inside the routine that runs it.
template <class F>
Routine HoldCallable(F f) {
    co_await f();
}
}  // namespace detail

}  // namespace kestrel
