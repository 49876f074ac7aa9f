/*
 * Pins down the order in which a World calls its components, by stepping it and comparing the
 * lines that Recorder components write to a Journal. Adding a component to an active object wakes
 * and enables it at once; Step then runs Start, FixedUpdate if a physics step is due, Update and
 * LateUpdate. Destroy only marks its target, and OnDisable, OnDestroy and the removal follow at
 * the end of the frame. A Ref turns false after that, so the tests use Refs to ask whether
 * something still exists.
 */
#include "Recorder.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace kestrel::test {
namespace {

// Runs a hook from its Update (and records like a Recorder).
class Actor : public Recorder {
public:
    Actor(Journal& journal, std::string label, std::function<void(Actor&)> onUpdate)
        : Recorder(journal, std::move(label)), onUpdate_(std::move(onUpdate)) {}
    // Records before running the hook, so the journal shows this Update ahead of whatever the hook
    // causes.
    void Update() override {
        Recorder::Update();
        if (onUpdate_) {
            auto hook = std::move(onUpdate_);  // once
            hook(*this);
        }
    }
    void LateUpdate() override {
        Recorder::LateUpdate();
        if (onLate) onLate(*this);
    }
    // Unlike the hook for Update, this one runs in every LateUpdate while it is set.
    std::function<void(Actor&)> onLate;

private:
    std::function<void(Actor&)> onUpdate_;
};

TEST(Lifecycle, DestroyDuringAnotherUpdateTakesEffectAtFrameEnd) {
    Journal journal;
    World world;
    GameObject& victimObject = world.CreateObject("victim");  // updated before the killer
    // Taken while the object exists: after the step the plain reference would dangle, but the Ref
    // can still be tested.
    Ref<GameObject> victim = victimObject.ref();
    victimObject.AddComponent<Recorder>(journal, "victim");
    GameObject& killer = world.CreateObject("killer");
    // Declared here because the hook captures it by reference; it is filled further down, before
    // the step that runs the hook.
    Ref<Recorder> lateVictim;
    auto& actor = killer.AddComponent<Actor>(journal, "killer", [&](Actor&) {
        Destroy(*victim);
        // Destroys just the component, while the line above destroys a whole object. That is why
        // two objects remain at the end.
        Destroy(*lateVictim);
    });
    GameObject& late = world.CreateObject("late");  // updated after the killer
    lateVictim = late.AddComponent<Recorder>(journal, "late");
    bool aliveInLateUpdate = false;
    actor.onLate = [&](Actor&) { aliveInLateUpdate = bool(victim) && bool(lateVictim); };
    world.Step(0.01f);
    EXPECT_TRUE(aliveInLateUpdate) << "handles stay valid until the end of the frame";
    EXPECT_FALSE(victim);
    EXPECT_FALSE(lateVictim);
    EXPECT_EQ(journal.Count("victim.Update"), 1);
    // The victim had its Update before the killer ran, but being marked is enough to lose the
    // LateUpdate of the same frame.
    EXPECT_EQ(journal.Count("victim.LateUpdate"), 0);
    EXPECT_EQ(journal.Count("late.Update"), 0);
    EXPECT_EQ(journal.Count("late.OnDestroy"), 1);
    // Destruction waits until the last LateUpdate has run.
    EXPECT_LT(journal.IndexOf("killer.LateUpdate"), journal.IndexOf("victim.OnDestroy"));
    EXPECT_EQ(world.objectCount(), 2u);  // the killer and the object that lost its component
}

TEST(Lifecycle, DestroyedLaterComponentGetsNoUpdateAndCallbacksRunOnce) {
    Journal journal;
    World world;
    GameObject& killerObject = world.CreateObject("killer");
    GameObject& victimObject = world.CreateObject("victim");
    Ref<GameObject> victim = victimObject.ref();
    killerObject.AddComponent<Actor>(journal, "killer", [&](Actor&) { Destroy(*victim); });
    victimObject.AddComponent<Recorder>(journal, "victim");
    world.Step(0.01f);  // no physics step
    const std::vector<std::string> expected = {
        "killer.Awake", "killer.OnEnable", "victim.Awake",      "victim.OnEnable",  "killer.Start",
        "victim.Start", "killer.Update",   "killer.LateUpdate", "victim.OnDisable", "victim.OnDestroy"};
    EXPECT_EQ(journal.lines, expected);
    EXPECT_FALSE(victim);
    world.Step(0.01f);
    EXPECT_EQ(journal.Count("victim.OnDestroy"), 1);
}

TEST(Lifecycle, ComponentAddedDuringUpdateWakesAtOnceAndStartsNextFrame) {
    Journal journal;
    World world;
    GameObject& object = world.CreateObject("host");
    object.AddComponent<Actor>(journal, "host", [&](Actor& self) {
        self.gameObject().AddComponent<Recorder>(journal, "added");
        world.CreateObject("spawned").AddComponent<Recorder>(journal, "spawned");
    });
    world.Step(0.005f);  // frames too short for a physics step
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "host.Awake", "host.OnEnable", "host.Start", "host.Update", "added.Awake",
                                 "added.OnEnable", "spawned.Awake", "spawned.OnEnable", "host.LateUpdate"}));
    journal.Clear();
    world.Step(0.005f);
    // Both new components start before the first Update of the frame, even the host's, and then
    // take their turn after it.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"added.Start", "spawned.Start", "host.Update",
                                                       "added.Update", "spawned.Update", "host.LateUpdate",
                                                       "added.LateUpdate", "spawned.LateUpdate"}));
}

TEST(Lifecycle, ActivationFollowsTheHierarchy) {
    Journal journal;
    World world;
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child");
    child.transform().SetParent(&parent.transform());
    child.AddComponent<Recorder>(journal, "child", false);
    // Drops the lines for Awake and OnEnable, so the checks below see only what activation changes
    // cause.
    journal.Clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // Switching off the parent leaves the child's own flag alone; only its effective state
    // changes.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"child.OnDisable"}));

    child.SetActive(false);  // already inactive in the hierarchy: nothing to call
    // The child's own flag is now off, so the active parent does not bring it back and the journal
    // stays as it was.
    parent.SetActive(true);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"child.OnDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());

    child.SetActive(true);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"child.OnDisable", "child.OnEnable"}));

    // Reparenting under an inactive object deactivates.
    GameObject& hidden = world.CreateObject("hidden");
    hidden.SetActive(false);
    child.transform().SetParent(&hidden.transform());
    EXPECT_EQ(journal.lines.back(), "child.OnDisable");
    EXPECT_FALSE(child.activeInHierarchy());
}

TEST(Lifecycle, InactiveObjectDefersAwakeAndStart) {
    Journal journal;
    World world;
    GameObject& object = world.CreateObject("sleeper");
    object.SetActive(false);
    Ref<Recorder> recorder = object.AddComponent<Recorder>(journal, "s");
    world.Step(0.02f);
    EXPECT_TRUE(journal.lines.empty());

    object.SetActive(true);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
    world.Step(0.02f);
    // Index 2 is the third line, right after Awake and OnEnable: Start waited for the step and did
    // not run on activation.
    EXPECT_EQ(journal.IndexOf("s.Start"), 2);
    EXPECT_LT(journal.IndexOf("s.Start"), journal.IndexOf("s.FixedUpdate"));

    // A component that never woke gets no OnDestroy.
    GameObject& never = world.CreateObject("never");
    never.SetActive(false);
    never.AddComponent<Recorder>(journal, "n");
    Destroy(never);
    world.Step(0.02f);
    EXPECT_EQ(journal.Count("n.OnDestroy"), 0);
    EXPECT_EQ(journal.Count("n.Awake"), 0);
}

TEST(Lifecycle, DisabledComponentSkipsUpdatesAndStartWaitsForEnable) {
    Journal journal;
    World world;
    GameObject& object = world.CreateObject("o");
    auto& recorder = object.AddComponent<Recorder>(journal, "r");
    recorder.SetEnabled(false);
    // The object is active, so AddComponent had already woken and enabled the recorder; Start is
    // missing because no step has run yet.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    world.Step(0.02f);
    EXPECT_EQ(journal.lines.size(), 3u);
    EXPECT_FALSE(recorder.isActiveAndEnabled());

    recorder.SetEnabled(true);
    world.Step(0.02f);
    // Enabling again repeats OnEnable but not Awake, and the Start held back so far comes before
    // the first FixedUpdate.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable", "r.Start",
                                        "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST(Lifecycle, ChildrenAreDestroyedWithTheirParent) {
    Journal journal;
    World world;
    GameObject& root = world.CreateObject("root");
    GameObject& child = world.CreateObject("child");
    GameObject& grandchild = world.CreateObject("grandchild");
    child.transform().SetParent(&root.transform());
    grandchild.transform().SetParent(&child.transform());
    GameObject& survivor = world.CreateObject("survivor");
    // Puts the doomed tree under an object that stays, to show that a surviving parent loses the
    // destroyed child from its list.
    root.transform().SetParent(&survivor.transform());
    grandchild.AddComponent<Recorder>(journal, "g", false);
    Ref<GameObject> refs[] = {root.ref(), child.ref(), grandchild.ref()};

    Destroy(root);
    // The mark reaches down two levels at once, before the step that carries out the destruction.
    EXPECT_TRUE(grandchild.destroying());
    world.Step(0.02f);
    for (auto& r : refs) EXPECT_FALSE(r);
    EXPECT_EQ(journal.Count("g.OnDestroy"), 1);
    EXPECT_EQ(survivor.transform().childCount(), 0);
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST(Lifecycle, DestroyingOneComponentKeepsItsObject) {
    Journal journal;
    World world;
    GameObject& object = world.CreateObject("o");
    auto& doomed = object.AddComponent<Recorder>(journal, "doomed", false);
    // The handle outlives the component; the plain reference must not be used after the step.
    Ref<Recorder> doomedRef = doomed;
    Destroy(doomed);
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr) << "lookups skip components being destroyed";
    // Marked but not yet removed: lookups no longer find the component, while its handle still
    // holds until the step.
    EXPECT_TRUE(doomedRef);
    world.Step(0.02f);
    EXPECT_FALSE(doomedRef);
    EXPECT_TRUE(object.ref());
    EXPECT_EQ(object.componentCount(), 0u);
    EXPECT_EQ(journal.Count("doomed.OnDestroy"), 1);
}

TEST(Lifecycle, DelayedDestroyWaitsForScaledTime) {
    World world;
    Ref<GameObject> object = world.CreateObject("o").ref();
    // Two steps of 0.05 add up to the delay of 0.1: after the first the object is still there, and
    // the second reaches the limit.
    Destroy(*object, 0.1f);
    world.Step(0.05f);
    EXPECT_TRUE(object);
    world.Step(0.05f);
    EXPECT_FALSE(object);
}

// Fails in each Update, to test that the World catches the exception and logs it.
class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom in update"); }
};

TEST(Lifecycle, ExceptionInOneCallbackIsLoggedAndTheFrameGoesOn) {
    Journal journal;
    World world;
    world.CreateObject("bad").AddComponent<Thrower>();
    // Created after the failing object, so its calls show that the frame went on past the
    // exception.
    world.CreateObject("good").AddComponent<Recorder>(journal, "good");
    LogCapture capture;
    world.Step(0.01f);
    EXPECT_EQ(capture.Count(LogLevel::Error, "[ex] boom in update"), 1u);
    EXPECT_EQ(journal.Count("good.Update"), 1);
    EXPECT_EQ(journal.Count("good.LateUpdate"), 1);
}

// Creates an object from within OnDestroy, so that the World gains one while it is being torn
// down.
class OnDestroySpawner : public Component {
public:
    void OnDestroy() override { world().CreateObject("left behind"); }
};

TEST(Lifecycle, WorldTeardownCallsOnDestroyOnEveryObject) {
    // Declared outside the block because the recorders still write to it from OnDestroy while the
    // World is being destroyed.
    Journal journal;
    {
        World world;
        world.CreateObject("a").AddComponent<Recorder>(journal, "a");
        world.CreateObject("b").AddComponent<OnDestroySpawner>();
        world.Step(0.02f);
    }
    EXPECT_EQ(journal.Count("a.OnDisable"), 1);
    EXPECT_EQ(journal.Count("a.OnDestroy"), 1);
}

}  // namespace
}  // namespace kestrel::test
