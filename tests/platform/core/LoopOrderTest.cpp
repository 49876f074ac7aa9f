/*
 * Checks what World::Step does with a frame: the order of its phases, which components each phase
 * reaches, and how frame time becomes fixed physics steps of 0.02 s. Systems, components and
 * coroutines append to one shared list as the world calls them, and comparing the whole list
 * catches a phase that moves, repeats or goes missing. The timing tests read a step counter
 * between frames instead. Two more tests cover component lookup by type, asking the same questions
 * twice because the second answer may come from remembered results.
 */
#include "Recorder.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kestrel::test {
namespace {

class RecordingSystem : public IWorldSystem {
public:
    explicit RecordingSystem(Journal& journal) : journal_(journal) {}
    void OnFrameStart(World&) override { journal_.Add("sys.FrameStart"); }
    void OnPhysicsStep(World&, float dt) override {
        journal_.Add("sys.PhysicsStep");
        lastDt = dt;
    }
    void OnUpdate(World&, float) override { journal_.Add("sys.Update"); }
    void OnLateUpdate(World&) override { journal_.Add("sys.LateUpdate"); }
    void OnEndOfFrame(World&) override { journal_.Add("sys.EndOfFrame"); }
    float lastDt = 0;

private:
    Journal& journal_;
};

// Starting the routines in Awake means both are already waiting when the first frame begins. The
// override calls the base Awake first, since the "Awake" line would otherwise be missing from the
// journal.
class RoutineRecorder : public Recorder {
public:
    using Recorder::Recorder;
    void Awake() override {
        Recorder::Awake();
        StartRoutine(AfterPhysics());
        StartRoutine(FrameThenEnd());
    }
    Routine AfterPhysics() {
        co_await PhysicsStep{};
        Note("routine.PhysicsStep");
    }
    // Both waits end in the same frame: NextFrame resumes between Update and LateUpdate,
    // EndOfFrame after LateUpdate but before the systems get their end-of-frame call.
    Routine FrameThenEnd() {
        co_await NextFrame{};
        Note("routine.NextFrame");
        co_await EndOfFrame{};
        Note("routine.EndOfFrame");
    }
};

TEST(LoopOrder, OneFrameRunsEveryPhaseInOrder) {
    // Declared before the world so that it outlives the system and the component, which both keep
    // a reference to it.
    Journal journal;
    World world;
    auto& system = world.AddSystem<RecordingSystem>(journal);
    GameObject& object = world.CreateObject("recorded");
    Ref<RoutineRecorder> recorder = object.AddComponent<RoutineRecorder>(journal, "c");
    // Awake and OnEnable run inside AddComponent. Start is held back until the first Step, where
    // it comes before the first FixedUpdate.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));

    journal.Clear();
    world.Step(0.02f);  // exactly one physics step
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"sys.FrameStart", "c.Start", "c.FixedUpdate", "sys.PhysicsStep",
                                        "c.routine.PhysicsStep", "c.Update", "sys.Update",
                                        "c.routine.NextFrame", "c.LateUpdate", "sys.LateUpdate",
                                        "c.routine.EndOfFrame", "sys.EndOfFrame"}));
    EXPECT_FLOAT_EQ(system.lastDt, 0.02f);

    journal.Clear();
    Destroy(object);
    world.Step(0.02f);
    // Destroyed before the frame: no more updates, then OnDisable and OnDestroy after end of frame.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"sys.FrameStart", "sys.PhysicsStep", "sys.Update", "sys.LateUpdate",
                                        "sys.EndOfFrame", "c.OnDisable", "c.OnDestroy"}));
    // The Ref reads as false once its component is destroyed.
    EXPECT_FALSE(recorder);
}

// The frame calls each phase only on components whose class declares it; a declaration the
// engine cannot see (private, or in a base class) still counts, and creation order holds
// across the classes.
class PrivateUpdate : public Component {
public:
    explicit PrivateUpdate(std::vector<std::string>& seen) : seen_(seen) {}

private:
    void Update() override { seen_.push_back("private.Update"); }
    std::vector<std::string>& seen_;
};
class NoPhases : public Component {};
class LateOnly : public Component {
public:
    explicit LateOnly(std::vector<std::string>& seen) : seen_(seen) {}
    void LateUpdate() override { seen_.push_back(gameObject().name + ".LateUpdate"); }

protected:
    std::vector<std::string>& seen_;
};
// LateUpdate is only inherited here, so the world has to find it in the base class as well as the
// FixedUpdate declared below.
class InheritsLate : public LateOnly {
public:
    using LateOnly::LateOnly;
    void FixedUpdate() override { seen_.push_back(gameObject().name + ".FixedUpdate"); }
};

TEST(LoopOrder, PhasesReachEveryClassThatDeclaresThemInCreationOrder) {
    std::vector<std::string> seen;
    World world;
    world.CreateObject("a").AddComponent<InheritsLate>(seen);
    world.CreateObject("b").AddComponent<NoPhases>();
    world.CreateObject("c").AddComponent<LateOnly>(seen);
    world.CreateObject("d").AddComponent<PrivateUpdate>(seen);
    world.CreateObject("e").AddComponent<InheritsLate>(seen);
    world.Step(0.02f);
    // Phases come first and creation order second: "e" gets its FixedUpdate before "a" gets its
    // LateUpdate. "b" declares no phase and leaves no line.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.FixedUpdate", "e.FixedUpdate", "private.Update",
                                              "a.LateUpdate", "c.LateUpdate", "e.LateUpdate"}));
}

// Component lookups remember per concrete class whether (and where) it is a T: lookups by a
// base, by a second base at an offset, and misses give the same answers the second time.
class SecondBase {
public:
    virtual ~SecondBase() = default;
    int mark = 7;
};
class Mixed : public Component, public SecondBase {};
class MixedMore : public Mixed {};

TEST(Lookups, RememberedCastsGiveTheSameAnswers) {
    World world;
    // Each round uses a new object, so whatever is remembered in round one has to hold for the
    // class and not for one object's address.
    for (int round = 0; round < 2; ++round) {
        GameObject& o = world.CreateObject("o");
        o.AddComponent<NoPhases>();
        Mixed& mixed = o.AddComponent<Mixed>();
        MixedMore& more = o.AddComponent<MixedMore>();
        // A MixedMore is also a Mixed, so this passes only because the lookup returns the first
        // match in the order of adding.
        EXPECT_EQ(o.GetComponent<Mixed>(), &mixed);
        EXPECT_EQ(o.GetComponent<MixedMore>(), &more);
        // SecondBase lies behind the Component part of Mixed, so the pointer has to be shifted to
        // reach it. A remembered match without that offset would fail here and misread mark below.
        EXPECT_EQ(o.GetComponent<SecondBase>(), static_cast<SecondBase*>(&mixed));
        EXPECT_EQ(o.GetComponents<SecondBase>(), (std::vector<SecondBase*>{static_cast<SecondBase*>(&mixed),
                                                                           static_cast<SecondBase*>(&more)}));
        EXPECT_EQ(o.GetComponent<SecondBase>()->mark, 7);
        // A miss has to stay null in round two as well, when it may already be remembered.
        EXPECT_EQ(o.GetComponent<LateOnly>(), nullptr);
    }
}

// More classes than a lookup table holds near one slot: every lookup still finds its own.
template <int N>
class Numbered : public Component {};

// Relies on the numbered components being the first ones on the object, added in ascending order,
// so that Numbered<i> sits at index i. The braces in the initializer guarantee left-to-right
// evaluation, which keeps found in the same order.
template <int... N>
void ExpectEachFound(GameObject& o, std::integer_sequence<int, N...>) {
    const std::vector<Component*> found{o.GetComponent<Numbered<N>>()...};
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], &o.GetComponentAt(i)) << "class " << i;
}

// The comma fold also runs left to right, which gives Numbered<0> index 0 and so on.
template <int... N>
void AddEach(GameObject& o, std::integer_sequence<int, N...>) {
    (o.AddComponent<Numbered<N>>(), ...);
}

TEST(Lookups, ManyClassesOnOneObjectEachFindTheirOwn) {
    World world;
    GameObject& o = world.CreateObject("o");
    const auto numbers = std::make_integer_sequence<int, 300>{};
    AddEach(o, numbers);
    // Added after the numbered classes so that their indices stay 0 to 299.
    Mixed& mixed = o.AddComponent<Mixed>();
    for (int round = 0; round < 2; ++round) {
        ExpectEachFound(o, numbers);
        EXPECT_EQ(o.GetComponent<SecondBase>(), static_cast<SecondBase*>(&mixed));
    }
}

// Stores the time values as seen from inside a physics step, because they differ from those
// visible after the frame. The last step of a frame overwrites earlier ones.
class StepCounter : public Component {
public:
    void FixedUpdate() override {
        ++steps;
        deltaSeen = world().time().deltaTime;
        inFixed = world().time().inFixedTimeStep;
    }
    int steps = 0;
    float deltaSeen = 0;
    bool inFixed = false;
};

// One frame length, repeated once for each entry of stepsPerFrame; the entry is the number of
// physics steps expected in that frame.
struct StepCase {
    float frame;
    std::vector<int> stepsPerFrame;
};

// Time that does not fill a whole step carries over to the next frame. With 0.05 s frames the
// first runs 2 steps and leaves 0.01 s, the second has 0.06 s and runs 3, and the pattern repeats.
TEST(LoopOrder, PhysicsStepsAccumulateScaledTime) {
    const std::vector<StepCase> cases = {
        {0.05f, {2, 3, 2, 3, 2, 3}},
        {0.02f, {1, 1, 1, 1}},
        {0.01f, {0, 1, 0, 1, 0, 1}},
        {0.03f, {1, 2, 1, 2}},
    };
    for (const StepCase& c : cases) {
        World world;
        auto& counter = world.CreateObject("counter").AddComponent<StepCounter>();
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
            int before = counter.steps;
            world.Step(c.frame);
            seen.push_back(counter.steps - before);
        }
        EXPECT_EQ(seen, c.stepsPerFrame) << "frame " << c.frame;
        EXPECT_NEAR(world.time().fixedTime, counter.steps * 0.02f, 1e-5f);
        if (counter.steps > 0) {
            EXPECT_FLOAT_EQ(counter.deltaSeen, 0.02f) << "deltaTime inside a physics step";
            EXPECT_TRUE(counter.inFixed);
        }
        // Inside a step deltaTime is the fixed 0.02 s; after the frame it must be back to the
        // frame's own length and the flag cleared.
        EXPECT_FALSE(world.time().inFixedTimeStep);
        EXPECT_FLOAT_EQ(world.time().deltaTime, c.frame);
    }
}

// 600 frames of 1/60 s make 10 s, which is 500 steps of 0.02 s. The exact comparison leaves no
// room for a step lost or gained through float rounding.
TEST(LoopOrder, SixtyHertzFramesGiveFiftyStepsPerSecond) {
    World world;
    auto& counter = world.CreateObject("counter").AddComponent<StepCounter>();
    for (int i = 0; i < 600; ++i) world.Step(1.0f / 60.0f);
    EXPECT_EQ(counter.steps, 500);
}

TEST(LoopOrder, LongFrameIsCappedAndTheExcessDropped) {
    World world;
    world.time().maximumPhysicsSteps = 5;
    auto& counter = world.CreateObject("counter").AddComponent<StepCounter>();
    // One second would need 50 steps, but the cap allows 5. If the other 0.9 s were kept, the next
    // frame would run 5 more steps instead of 1.
    world.Step(1.0f);
    EXPECT_EQ(counter.steps, 5);
    world.Step(0.02f);
    EXPECT_EQ(counter.steps, 6) << "the dropped time must not come back later";
}

TEST(LoopOrder, TimeScaleScalesDeltaAndPhysics) {
    World world;
    auto& counter = world.CreateObject("counter").AddComponent<StepCounter>();
    // At scale 0 the scaled clock and physics stand still, while the unscaled clock reaches 10 *
    // 0.05 = 0.5 s and frames are still counted.
    world.time().timeScale = 0;
    for (int i = 0; i < 10; ++i) world.Step(0.05f);
    EXPECT_EQ(counter.steps, 0);
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0);
    EXPECT_FLOAT_EQ(world.time().time, 0);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.05f);
    EXPECT_NEAR(world.time().unscaledTime, 0.5f, 1e-5f);
    EXPECT_EQ(world.time().frameCount, 10u);

    world.time().timeScale = 0.5f;
    for (int i = 0; i < 10; ++i) world.Step(0.04f);  // 0.02 of scaled time per frame
    EXPECT_EQ(counter.steps, 10);
    EXPECT_NEAR(world.time().time, 0.2f, 1e-5f);
}

}  // namespace
}  // namespace kestrel::test
