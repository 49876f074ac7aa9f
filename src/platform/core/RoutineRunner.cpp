/*
 * Runs coroutines as tasks, each holding a stack of handles whose innermost one is resumed when
 * its wait is over. Start runs a routine up to its first suspension, where SuspendRoutine records
 * on the task what it waits for; the Resume methods then pass over the tasks and hand the ready
 * ones to Advance. Finishing or stopping marks a task done without removing it, so indexes into
 * tasks_ stay valid during a pass, and Compact drops done tasks later.
 */
#include "platform/core/RoutineRunner.h"

#include "platform/base/Log.h"
#include "platform/core/Component.h"
#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {
namespace {

// Lets a timed wait end this many seconds early, so rounding in the clock doesn't cost a whole
// extra frame.
constexpr double kTimeSlack = 1e-5;  // see World.cpp

void LogEscaped(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error("[ex] {0}", e.what());
    } catch (...) {
        Log::Error("[ex] unknown exception");
    }
}

}  // namespace

namespace detail {

// Stores an absolute wake time: a 2 second wait begun at 10.0 gives wakeAt 12.0, on the scaled
// clock for Seconds and the unscaled one for RealSeconds.
void SuspendRoutine(RoutinePromise& promise, WaitKind kind, double seconds, std::function<bool()> until) {
    RoutineTask* task = promise.task;
    if (!task) return;
    const Time& time = task->runner->world_.time();
    task->wait = kind;
    task->until = std::move(until);
    task->suspendFrame = time.frameCount;
    task->suspendSerial = task->runner->serial_;
    if (kind == WaitKind::Seconds) task->wakeAt = time.timeAsDouble + seconds;
    if (kind == WaitKind::RealSeconds) task->wakeAt = time.unscaledTimeAsDouble + seconds;
}

void PushChildRoutine(RoutinePromise& parent, RoutineHandle child) {
    // Without a task nothing would own the child, so its frame is destroyed here.
    if (!parent.task) {
        child.destroy();
        return;
    }
    child.promise().task = parent.task;
    parent.task->stack.push_back(child);
}

}  // namespace detail

RoutineRunner::~RoutineRunner() {
    for (auto& task : tasks_) {
        task->done = true;
        DestroyFrames(*task);
    }
}

RoutineId RoutineRunner::Start(Component& owner, Routine routine) {
    detail::RoutineHandle handle = routine.Release();
    if (!handle) return 0;
    // Allocated on its own so that promises and byId_ can keep its address while tasks_ grows.
    auto owned = std::make_unique<detail::RoutineTask>();
    detail::RoutineTask& task = *owned;
    task.runner = this;
    task.id = nextId_++;
    task.owner = &owner;
    task.stack.push_back(handle);
    handle.promise().task = &task;
    tasks_.push_back(std::move(owned));
    byId_.emplace(task.id, &task);
    ++owner.routineCount_;
    ++active_;
    RoutineId id = task.id;
    Advance(task);
    return id;
}

void RoutineRunner::Advance(detail::RoutineTask& task) {
    task.wait = detail::WaitKind::None;
    task.until = nullptr;
    task.running = true;
    while (!task.done) {
        detail::RoutineHandle top = task.stack.back();
        top.resume();
        if (task.done) break;  // stopped from inside
        if (top.done()) {
            // The promise lives in the frame, so take the error before destroying it.
            std::exception_ptr error = top.promise().error;
            top.destroy();
            task.stack.pop_back();
            if (task.stack.empty()) {
                if (error) LogEscaped(error);
                Finish(task);
                break;
            }
            // A child's error goes to the routine awaiting it; only the outermost one is logged.
            task.stack.back().promise().childError = error;
            continue;  // the awaiting routine goes on
        }
        if (task.stack.back() != top) continue;  // it awaited a child: run the child
        if (task.wait == detail::WaitKind::None) {
            // Suspended on something the scheduler does not know: treat it as a frame wait.
            detail::SuspendRoutine(top.promise(), detail::WaitKind::NextFrame, 0, {});
        }
        break;
    }
    task.running = false;
    // A stop from inside left the frames alone, since a coroutine can't be destroyed while it
    // runs.
    if (task.done) DestroyFrames(task);
}

void RoutineRunner::Finish(detail::RoutineTask& task) {
    if (task.done) return;
    task.done = true;
    --active_;
    --task.owner->routineCount_;
    byId_.erase(task.id);
}

void RoutineRunner::StopTask(detail::RoutineTask& task) {
    if (task.done) return;
    Finish(task);
    if (!task.running) DestroyFrames(task);
}

void RoutineRunner::DestroyFrames(detail::RoutineTask& task) {
    // Detach the stack first, so that code run by those destructors finds no frames to destroy
    // twice.
    std::vector<detail::RoutineHandle> stack = std::move(task.stack);
    task.stack.clear();
    task.until = nullptr;
    // Innermost first; destructors of locals may run game code.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
}

bool RoutineRunner::Stop(const Component& owner, RoutineId id) {
    auto it = byId_.find(id);
    if (it == byId_.end() || it->second->owner != &owner) return false;
    StopTask(*it->second);
    return true;
}

void RoutineRunner::StopAll(const Component& owner) {
    // Index rather than iterate: destroying frames may start routines and grow tasks_. Those new
    // ones lie past count.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count && owner.routineCount_ > 0; ++i) {
        detail::RoutineTask& task = *tasks_[i];
        if (!task.done && task.owner == &owner) StopTask(task);
    }
}

template <class Ready>
void RoutineRunner::Pass(Ready ready) {
    ++passDepth_;
    // A task suspended in pass 8 stores serial 8, so pass 8 skips it and pass 9 may take it.
    const std::uint64_t pass = ++serial_;
    const std::size_t count = tasks_.size();  // routines started during the pass wait for the next
    for (std::size_t i = 0; i < count; ++i) {
        detail::RoutineTask& task = *tasks_[i];
        if (task.done || task.running || task.suspendSerial >= pass) continue;
        if (task.owner->destroying()) continue;  // stopped at the end of the frame
        if (ready(task)) Advance(task);
    }
    --passDepth_;
}

void RoutineRunner::ResumeFrame() {
    const Time& time = world_.time();
    Pass([&](detail::RoutineTask& task) {
        using detail::WaitKind;
        // A routine suspended in frame 5 waits at least until frame 6, even when this pass comes
        // later in frame 5.
        if (task.suspendFrame >= time.frameCount) return false;
        switch (task.wait) {
            case WaitKind::NextFrame:
                return true;
            case WaitKind::Seconds:
                return time.timeAsDouble + kTimeSlack >= task.wakeAt;
            case WaitKind::RealSeconds:
                return time.unscaledTimeAsDouble + kTimeSlack >= task.wakeAt;
            case WaitKind::Until: {
                try {
                    return !task.until || task.until();
                } catch (...) {
                    LogEscaped(std::current_exception());
                    // A throwing condition ends its routine; returning false keeps Pass from
                    // advancing the emptied stack.
                    StopTask(task);
                    return false;
                }
            }
            default:
                return false;
        }
    });
}

void RoutineRunner::ResumePhysicsStep() {
    Pass([](detail::RoutineTask& task) { return task.wait == detail::WaitKind::PhysicsStep; });
}

void RoutineRunner::ResumeEndOfFrame() {
    Pass([](detail::RoutineTask& task) { return task.wait == detail::WaitKind::EndOfFrame; });
}

void RoutineRunner::Compact() {
    if (passDepth_ > 0) return;
    // A done task still running is in use by an Advance further up the call stack.
    std::erase_if(tasks_,
                  [](const std::unique_ptr<detail::RoutineTask>& t) { return t->done && !t->running; });
}

}  // namespace kestrel
