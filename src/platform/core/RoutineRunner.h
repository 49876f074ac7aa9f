#pragma once
// The World's scheduler of routines (see Routine.h for the rules game code relies on).
// Tasks are kept in start order; a task holds the stack of nested coroutines it runs.
#include "platform/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kestrel {

class Component;
class RoutineRunner;
class World;

namespace detail {
struct RoutineTask {
    RoutineRunner* runner = nullptr;
    RoutineId id = 0;
    Component* owner = nullptr;
    std::vector<RoutineHandle> stack;  // outermost first
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;
    std::function<bool()> until;
    std::uint64_t suspendFrame = 0;
    std::uint64_t suspendSerial = 0;
    bool running = false;
    bool done = false;  // finished or stopped
};
}  // namespace detail

class RoutineRunner {
public:
    explicit RoutineRunner(World& world) : world_(world) {}
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    RoutineId Start(Component& owner, Routine routine);
    bool Stop(const Component& owner, RoutineId id);
    void StopAll(const Component& owner);

    void ResumeFrame();        // after Update
    void ResumePhysicsStep();  // after each physics step
    void ResumeEndOfFrame();
    void Compact();  // forgets finished tasks; not during a pass

    std::size_t activeCount() const { return active_; }

private:
    friend void detail::SuspendRoutine(detail::RoutinePromise&, detail::WaitKind, double,
                                       std::function<bool()>);
    friend void detail::PushChildRoutine(detail::RoutinePromise&, detail::RoutineHandle);

    void Advance(detail::RoutineTask& task);
    void Finish(detail::RoutineTask& task);
    void DestroyFrames(detail::RoutineTask& task);
    void StopTask(detail::RoutineTask& task);
    template <class Ready>
    void Pass(Ready ready);

    World& world_;
    std::vector<std::unique_ptr<detail::RoutineTask>> tasks_;
    std::unordered_map<RoutineId, detail::RoutineTask*> byId_;
    RoutineId nextId_ = 1;
    std::uint64_t serial_ = 0;
    std::size_t active_ = 0;
    int passDepth_ = 0;
};

}  // namespace kestrel
