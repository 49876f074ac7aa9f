/*
 * Checks how the world runs coroutines owned by components: when each kind of wait resumes, what
 * stops a routine, and when its coroutine frame is destroyed. StartRoutine runs the body up to its
 * first wait, and World::Step resumes it from there. Tests observe this through journal lines,
 * resume counters and a guard object living inside the coroutine frame. Frame counts start at 0
 * and go up by one with each Step, so a recorded frame number tells exactly when a routine went
 * on.
 */
#include "Recorder.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kestrel::test {
namespace {

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    explicit FrameGuard(bool& destroyed) : flag(&destroyed) {}
    // A copy would set the flag when it died, while the coroutine frame was still alive.
    FrameGuard(const FrameGuard&) = delete;
    ~FrameGuard() { *flag = true; }
    bool* flag;
};

class Host : public Component {};

// The label is taken by value so that the coroutine frame holds its own copy; a reference to the
// caller's temporary would dangle after the first wait.
Routine NoteEachFrame(Journal& journal, std::string label, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
        journal.Add(label);
    }
}

TEST(Routines, ResumeInStartOrder) {
    Journal journal;
    World world;
    auto& a = world.CreateObject("a").AddComponent<Host>();
    auto& b = world.CreateObject("b").AddComponent<Host>();
    auto& c = world.CreateObject("c").AddComponent<Host>();
    // Started in a different order from the objects' creation, so the expected lines can only come
    // from the start order.
    c.StartRoutine(NoteEachFrame(journal, "c", 2));
    a.StartRoutine(NoteEachFrame(journal, "a", 2));
    b.StartRoutine(NoteEachFrame(journal, "b", 2));
    world.Step(0.02f);
    world.Step(0.02f);
    // Both lines of each routine are written by now; this extra frame shows that finished routines
    // add nothing.
    world.Step(0.02f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"c", "a", "b", "c", "a", "b"}));
}

Routine WaitThenCount(float seconds, std::uint64_t& resumedFrame, World& world) {
    co_await WaitSeconds(seconds);
    resumedFrame = world.time().frameCount;
}

struct WaitCase {
    float frame;
    float wait;
    std::uint64_t frames;  // frames after the start until it resumes
};

TEST(Routines, WaitSecondsResumesOnTheFirstFrameAtOrPastTheTime) {
    // The count is the first frame whose elapsed time reaches the wait. For 0.1 s frames and a
    // 0.35 s wait, three frames give 0.3 s and the fourth 0.4 s, so 4. Waits that are exact
    // multiples, such as 30 frames of 1/60 s for 0.5 s, must not slip a frame through rounding.
    const std::vector<WaitCase> cases = {
        {0.02f, 1.0f, 50}, {0.1f, 0.35f, 4}, {1.0f / 60.0f, 0.5f, 30},
        {0.05f, 0.05f, 1}, {0.05f, 0.0f, 1},  // zero still waits for the next frame
        {0.016f, 0.1f, 7},
    };
    for (const WaitCase& c : cases) {
        World world;
        auto& host = world.CreateObject("h").AddComponent<Host>();
        world.Step(c.frame);  // start mid-run, not at time 0
        // Zero means not resumed yet. The world has already run one frame, so a real frame number
        // is never 0.
        std::uint64_t resumed = 0;
        const std::uint64_t startFrame = world.time().frameCount;
        host.StartRoutine(WaitThenCount(c.wait, resumed, world));
        // The limit of 200 frames makes a wait that never ends fail the test instead of hanging
        // it.
        for (int i = 0; i < 200 && resumed == 0; ++i) world.Step(c.frame);
        EXPECT_EQ(resumed - startFrame, c.frames) << "frame " << c.frame << " wait " << c.wait;
    }
}

TEST(Routines, TimeScaleZeroHoldsScaledWaitsButNotRealOnes) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    bool scaledDone = false, realDone = false;
    host.StartRoutine([&]() -> Routine {
        co_await WaitSeconds(0.1f);
        scaledDone = true;
    });
    host.StartRoutine([&]() -> Routine {
        co_await WaitRealSeconds(0.1f);
        realDone = true;
    });
    world.time().timeScale = 0;
    // Half a second of real time passes, but no scaled time. After the scale returns to 1, the
    // scaled wait still needs its full 0.1 s, which is two frames.
    for (int i = 0; i < 10; ++i) world.Step(0.05f);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(realDone);
    world.time().timeScale = 1;
    world.Step(0.05f);
    EXPECT_FALSE(scaledDone);
    world.Step(0.05f);
    EXPECT_TRUE(scaledDone);
}

// Never ends on its own, so destroyed can only become true when something drops the coroutine
// frame. The guard exists from the first part of the body, which runs before the first wait.
Routine Guarded(bool& destroyed, int& resumes) {
    FrameGuard guard(destroyed);
    for (;;) {
        co_await NextFrame{};
        ++resumes;
    }
}

TEST(Routines, StoppedWithTheirOwner) {
    struct Case {
        const char* how;
        std::function<void(World&, Host&)> stop;
        // True where the call itself destroys the coroutine frame, false where that is left to the
        // next Step because Destroy is deferred.
        bool framesGoneAtOnce;
    };
    const std::vector<Case> cases = {
        {"StopAllRoutines", [](World&, Host& h) { h.StopAllRoutines(); }, true},
        {"deactivate object", [](World&, Host& h) { h.gameObject().SetActive(false); }, true},
        {"deactivate parent",
         [](World& w, Host& h) {
             GameObject& parent = w.CreateObject("parent");
             // The host's own active flag stays set here; it becomes inactive only through its
             // parent.
             h.transform().SetParent(&parent.transform());
             parent.SetActive(false);
         },
         true},
        {"destroy object", [](World&, Host& h) { Destroy(h.gameObject()); }, false},
        {"destroy component", [](World&, Host& h) { Destroy(h); }, false},
    };
    for (const Case& c : cases) {
        World world;
        auto& host = world.CreateObject("h").AddComponent<Host>();
        bool destroyed = false;
        int resumes = 0;
        host.StartRoutine(Guarded(destroyed, resumes));
        world.Step(0.02f);
        ASSERT_EQ(resumes, 1) << c.how;
        c.stop(world, host);
        EXPECT_EQ(destroyed, c.framesGoneAtOnce) << c.how;
        world.Step(0.02f);
        EXPECT_TRUE(destroyed) << c.how;
        // Matters most for the two Destroy cases: the coroutine frame outlives the call, yet it
        // must not be resumed in the Step that finally removes it.
        EXPECT_EQ(resumes, 1) << c.how << ": resumed after being stopped";
        EXPECT_EQ(world.routines().activeCount(), 0u) << c.how;
    }
}

TEST(Routines, DisablingTheComponentKeepsItsRoutines) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    bool destroyed = false;
    int resumes = 0;
    host.StartRoutine(Guarded(destroyed, resumes));
    // Only the component is disabled. Its object stays active, and that is what routines depend
    // on.
    host.SetEnabled(false);
    world.Step(0.02f);
    EXPECT_EQ(resumes, 1);
}

TEST(Routines, StopRoutineStopsOnlyThatOneAndOnlyForItsOwner) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    auto& other = world.CreateObject("o").AddComponent<Host>();
    bool firstGone = false, secondGone = false;
    int first = 0, second = 0;
    RoutineId id = host.StartRoutine(Guarded(firstGone, first));
    host.StartRoutine(Guarded(secondGone, second));
    // An id works only through the component that started the routine, and only while the routine
    // is still running, as the third call shows.
    EXPECT_FALSE(other.StopRoutine(id));
    EXPECT_TRUE(host.StopRoutine(id));
    EXPECT_FALSE(host.StopRoutine(id));
    EXPECT_TRUE(firstGone);
    world.Step(0.02f);
    // Stopped before its first frame, so it was never resumed.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(host.routineCount(), 1);
}

TEST(Routines, ARoutineMayStopItselfAndItsSiblings) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    bool selfGone = false, siblingGone = false;
    int sibling = 0, afterStop = 0;
    host.StartRoutine([&]() -> Routine {
        FrameGuard guard(selfGone);
        co_await NextFrame{};
        // Called from inside the running routine, whose coroutine frame cannot be destroyed while
        // it executes.
        host.StopAllRoutines();
        ++afterStop;  // still runs: the frame is dropped at its next suspension point
        co_await NextFrame{};
        ++afterStop;
    });
    host.StartRoutine(Guarded(siblingGone, sibling));
    world.Step(0.02f);
    EXPECT_TRUE(selfGone);
    EXPECT_TRUE(siblingGone);
    // The sibling's turn would have come later in this same frame, so the pass over the routines
    // has to skip those stopped while it is under way.
    EXPECT_EQ(sibling, 0);
    world.Step(0.02f);
    EXPECT_EQ(afterStop, 1);
}

// With frames at 0 it runs to its end without suspending, so an awaiting parent carries on at
// once.
Routine Child(Journal& journal, int frames) {
    journal.Add("child.begin");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    journal.Add("child.end");
}

Routine Failing() {
    co_await NextFrame{};
    throw std::runtime_error("child failed");
}

TEST(Routines, NestedRoutinesRunToTheirEndFirst) {
    Journal journal;
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    host.StartRoutine([&]() -> Routine {
        journal.Add("parent.begin");
        // The child resumes in frames 1 and 2 and ends in frame 2, and the parent goes on in that
        // same frame, hence "after child 2".
        co_await Child(journal, 2);
        journal.Add("parent.after child " + std::to_string(world.time().frameCount));
        try {
            // The exception is thrown in frame 3 and surfaces at this co_await, where the parent
            // can catch it like one from an ordinary call.
            co_await Failing();
        } catch (const std::runtime_error& e) {
            journal.Add(std::string("parent caught ") + e.what());
        }
        co_await Child(journal, 0);
    });
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"parent.begin", "child.begin"}));
    for (int i = 0; i < 4; ++i) world.Step(0.02f);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"parent.begin", "child.begin", "child.end", "parent.after child 2",
                                        "parent caught child failed", "child.begin", "child.end"}));
    EXPECT_EQ(world.routines().activeCount(), 0u);
}

TEST(Routines, EscapedExceptionEndsTheRoutineAndIsLogged) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    // Has to exist before the Step that throws. The exception must not leave World::Step; it
    // becomes one error line and the routine is removed.
    LogCapture capture;
    host.StartRoutine(Failing());
    world.Step(0.02f);
    EXPECT_EQ(capture.Count(LogLevel::Error, "[ex] child failed"), 1u);
    EXPECT_EQ(host.routineCount(), 0);
}

TEST(Routines, UntilChecksOncePerFrameAfterUpdate) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    int value = 0;
    std::uint64_t resumedAt = 0;
    bool immediate = false;
    host.StartRoutine([&]() -> Routine {
        // A condition that already holds does not suspend, so immediate is set before the first
        // Step.
        co_await Until([] { return true; });
        immediate = true;
        co_await Until([&] { return value >= 3; });
        resumedAt = world.time().frameCount;
    });
    EXPECT_TRUE(immediate);
    for (int i = 0; i < 6 && resumedAt == 0; ++i) {
        // Raised before each Step, so value equals the frame number while that frame runs and the
        // condition first holds in frame 3.
        ++value;
        world.Step(0.02f);
    }
    EXPECT_EQ(resumedAt, 3u);
}

TEST(Routines, EndOfFrameAndPhysicsStepWaits) {
    Journal journal;
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    host.StartRoutine([&]() -> Routine {
        // A wait begun inside one physics step ends at the next, which may fall in the same frame:
        // frame 1 runs two steps and gives two lines. Frame 3 has 0.065 s and runs three, but only
        // one round is left.
        for (int i = 0; i < 3; ++i) {
            co_await PhysicsStep{};
            journal.Add("physics " + std::to_string(world.time().frameCount));
        }
    });
    host.StartRoutine([&]() -> Routine {
        co_await EndOfFrame{};
        journal.Add("end " + std::to_string(world.time().frameCount));
        co_await EndOfFrame{};  // the next frame's end, not this one again
        journal.Add("end " + std::to_string(world.time().frameCount));
    });
    world.Step(0.05f);   // two physics steps
    world.Step(0.005f);  // none: 0.015 s accumulated
    world.Step(0.05f);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"physics 1", "physics 1", "end 1", "end 2", "physics 3"}));
}

TEST(Routines, CallableCapturesLiveAsLongAsTheRoutine) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    auto counter = std::make_shared<int>(0);
    int seen = -1;
    host.StartRoutine([counter, &seen]() -> Routine {
        co_await NextFrame{};
        ++*counter;
        seen = *counter;
    });
    // One owner is the test's own pointer, the other the callable kept with the routine. A lambda
    // coroutine reaches its captures through the lambda object, so that object has to stay alive
    // across every wait.
    EXPECT_EQ(counter.use_count(), 2);
    world.Step(0.02f);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(counter.use_count(), 1) << "the callable is released with the finished routine";
}

// Taking the token by value puts a copy in the coroutine frame, so the use count shows whether
// that frame still exists.
Routine Holding(std::shared_ptr<int> token) {
    co_await NextFrame{};
    ++*token;
}

TEST(Routines, RefusedOnAnInactiveObject) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    host.gameObject().SetActive(false);
    auto token = std::make_shared<int>(0);
    LogCapture capture;
    // Id 0 means that nothing was started.
    EXPECT_EQ(host.StartRoutine(Holding(token)), 0u);
    EXPECT_EQ(token.use_count(), 1) << "the refused coroutine frame is destroyed";
    EXPECT_EQ(host.routineCount(), 0);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Routine not started"), 1u);
}

}  // namespace
}  // namespace kestrel::test
