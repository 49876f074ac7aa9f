/*
 * Checks that objects, systems, services and singleton slots of one World stay out of another, and
 * that handles, lookups, layers and the main loop keep their rules. The isolation tests hold two
 * worlds, change or step one and look at the other. Destroyed objects drop out of lookups at once,
 * while the handle tests step the world before they expect an empty handle. The loop test runs on
 * a clock with frames of fixed length.
 */
#include "platform/core/Layers.h"
#include "platform/core/MainLoop.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrel::test {
namespace {

// Notes which world the component sees in Awake and in Update, and how often it was updated. A
// null pointer means that the callback has not run yet.
class SeesItsWorld : public Component {
public:
    void Awake() override { atAwake = &world(); }
    void Update() override {
        atUpdate = &world();
        ++updates;
    }
    World* atAwake = nullptr;
    World* atUpdate = nullptr;
    int updates = 0;
};

TEST(Worlds, EachWorldRunsOnlyItsOwnObjects) {
    World first, second;
    auto& a = first.CreateObject("a").AddComponent<SeesItsWorld>();
    auto& b = second.CreateObject("b").AddComponent<SeesItsWorld>();
    // No Step has run so far: Awake is called within AddComponent, and world() has its answer by
    // then.
    EXPECT_EQ(a.atAwake, &first);
    EXPECT_EQ(b.atAwake, &second);
    second.Step(0.02f);
    EXPECT_EQ(a.updates, 0) << "stepping one world leaves the other's objects alone";
    EXPECT_EQ(b.updates, 1);
    first.Step(0.02f);
    EXPECT_EQ(a.atUpdate, &first);
    EXPECT_EQ(b.atUpdate, &second);
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
}

// Counts updates from a given start, so the total shows both that the argument reached the
// constructor and that the same instance is still in use.
struct Tally : IWorldSystem {
    explicit Tally(int start) : updates(start) {}
    void OnUpdate(World&, float) override { ++updates; }
    int updates;
};

struct Settings {
    int volume = 7;
};

class Manager : public Component {};

TEST(Worlds, SystemsServicesAndSingletonSlotsArePerWorld) {
    World world, other;
    Tally& tally = world.AddSystem<Tally>(10);
    // A world takes one system of each type. The refused call must leave the first in place: one
    // update later it stands at 11, where a replacement would stand at 1.
    EXPECT_THROW(world.AddSystem<Tally>(0), std::logic_error);
    EXPECT_EQ(world.GetSystem<Tally>(), &tally);
    EXPECT_EQ(other.GetSystem<Tally>(), nullptr);
    world.Step(0.02f);
    EXPECT_EQ(tally.updates, 11);

    // The first request creates the service, and the returned reference is the stored one, so
    // GetService sees the 3.
    world.GetOrAddService<Settings>().volume = 3;
    EXPECT_EQ(world.GetService<Settings>()->volume, 3);
    // GetService does not create what it fails to find, so other has no settings until it asks for
    // them below and gets its own with the default of 7.
    EXPECT_EQ(other.GetService<Settings>(), nullptr);
    EXPECT_EQ(other.GetOrAddService<Settings>().volume, 7);

    Manager& manager = world.CreateObject("manager").AddComponent<Manager>();
    // The slot holds a handle and not ownership, so it does not keep the component alive past the
    // Destroy below.
    world.SingletonSlot(typeid(Manager)) = manager;
    EXPECT_EQ(world.SingletonSlot(typeid(Manager)).get(), &manager);
    EXPECT_FALSE(other.SingletonSlot(typeid(Manager)));
    EXPECT_EQ(world.FindObjectOfType<Manager>(), &manager);
    Destroy(manager.gameObject());
    world.Step(0.02f);
    EXPECT_FALSE(world.SingletonSlot(typeid(Manager))) << "the slot empties with its component";
    EXPECT_EQ(world.FindObjectOfType<Manager>(), nullptr);
}

TEST(Worlds, HandlesConvertAndCompare) {
    World world;
    GameObject& object = world.CreateObject("o");
    Manager& manager = object.AddComponent<Manager>();
    Ref<Manager> typed = manager;
    Ref<Component> base = typed;
    EXPECT_EQ(base, typed);
    // As goes by the real type of the component: the way back to Manager gives the same object, an
    // unrelated type gives an empty handle.
    EXPECT_EQ(base.As<Manager>().get(), &manager);
    EXPECT_FALSE(base.As<SeesItsWorld>());
    Ref<Component> copy = base;
    Ref<Component> moved = std::move(copy);
    // Reading a handle after a move is defined here: the move leaves it empty.
    EXPECT_FALSE(copy);
    Destroy(object);
    world.Step(0.02f);
    EXPECT_FALSE(typed);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(moved == nullptr);
}

TEST(Worlds, FindSkipsInactiveAndDestroyingObjects) {
    World world;
    GameObject& a = world.CreateObject("thing");
    a.tag = "Player";
    GameObject& b = world.CreateObject("thing");
    b.tag = "Player";
    a.SetActive(false);
    EXPECT_EQ(world.Find("thing"), &b);
    // With true, inactive objects count as well, and the one created first is returned.
    EXPECT_EQ(world.Find("thing", true), &a);
    EXPECT_EQ(world.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{&b}));
    Destroy(b);
    // No Step lies in between: an object marked by Destroy is hidden right away, and the other one
    // is still inactive.
    EXPECT_EQ(world.Find("thing"), nullptr);
}

TEST(Layers, NamesAndMasks) {
    const std::vector<std::pair<std::string_view, int>> layers = {
        {"Default", 0}, {"UI", 5},         {"StaticObject", 8}, {"House", 9},
        {"Player", 10}, {"ItemOnMap", 11}, {"Nope", -1},        {"", -1}};
    for (auto [name, index] : layers) {
        EXPECT_EQ(Layers::NameToLayer(name), index) << name;
        if (index >= 0) {
            EXPECT_EQ(Layers::LayerToName(index), name);
        }
    }
    const int obstacles = Layers::Mask({"StaticObject", "House"});
    EXPECT_EQ(obstacles, (1 << 8) | (1 << 9));
    EXPECT_TRUE(Layers::InMask(Layers::House, obstacles));
    EXPECT_FALSE(Layers::InMask(Layers::Player, obstacles));
    // An unknown name maps to -1 and must add no bit, since shifting by a negative number is
    // undefined.
    EXPECT_EQ(Layers::Mask({"Nope"}), 0);
    // The mask has all bits set, so the answer can only come from a check of the index itself.
    EXPECT_FALSE(Layers::InMask(-1, ~0));
}

// An object's layer reads and writes as an int; its world counts the writes that change one.
TEST(Layers, ObjectLayerWritesAreCounted) {
    World world;
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b");
    // Later counts are taken relative to this one, so edits made while the objects were created do
    // not matter.
    const std::uint64_t start = world.layerEdits();
    a.layer = Layers::Player;
    EXPECT_EQ(world.layerEdits(), start + 1);
    a.layer = Layers::Player;  // the same value: no change
    b.layer = a.layer;
    EXPECT_EQ(world.layerEdits(), start + 2);
    const int read = b.layer;
    EXPECT_EQ(read, Layers::Player);
    EXPECT_TRUE(Layers::InMask(b.layer, Layers::ToMask(Layers::Player)));
}

TEST(MainLoopRun, HeadlessClockStepsFixedFramesUntilToldToStop) {
    World world;
    HeadlessClock clock(0.05f);
    // Twenty float steps of 0.05 can add up to slightly less than 1, which would let a 21st frame
    // run. The margin of 1e-4 absorbs that and is far below one frame, so the loop still goes on
    // at 0.95.
    std::uint64_t frames = MainLoop::Run(world, clock, [&] { return world.time().time < 1.0f - 1e-4f; });
    EXPECT_EQ(frames, 20u);
    EXPECT_EQ(clock.frames(), 20u);
    EXPECT_EQ(world.time().frameCount, 20u);
    EXPECT_NEAR(world.time().time, 1.0f, 1e-5f);
    // Frames of zero length would never advance the time, and a loop like the one above would not
    // end.
    EXPECT_THROW(HeadlessClock(0.0f), std::invalid_argument);
}

}  // namespace
}  // namespace kestrel::test
