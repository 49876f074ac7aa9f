/*
 * Exercises the general Util helpers and the JsonHelper array wrapper through what they return,
 * change, log or load. Random helpers take an explicit generator, and Util::rng hands out the one
 * belonging to a World. The interface helpers are templates, so small structs with the right
 * fields or setters are enough to drive them.
 */
#include "foundation/JsonHelper.h"
#include "foundation/Util.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <stdexcept>

namespace kestrel::test {
namespace {

// KESTREL_RECORD below lists the fields that JsonHelper reads and writes. The defaults matter to
// the reading test, where an element may leave a field out.
struct Pair {
    int id = 0;
    std::string name;
};
KESTREL_RECORD(Pair, id, name)

TEST(Util, RandIntExcludesTheUpperBound) {
    Random rng(3);
    std::set<int> twoToFour, below5;
    // With so many draws from such small ranges every value practically must turn up, so the set
    // comparisons check both that no bound is exceeded and that no value is skipped.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(Util::RandInt(rng, 1, 2), 1);
        twoToFour.insert(Util::RandInt(rng, 2, 4));
        below5.insert(Util::RandInt(rng, 5));
    }
    EXPECT_EQ(twoToFour, (std::set<int>{2, 3}));
    EXPECT_EQ(below5, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Util::RandInt(rng, 4, 4), 4);  // empty range
}

TEST(Util, EachWorldDrawsFromItsOwnSeededGenerator) {
    auto sequence = [](World& world) {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) out.push_back(Util::RandInt(Util::rng(world), 1000));
        return out;
    };
    World a, b, c;
    Util::SetSeed(a, 99);
    Util::SetSeed(b, 99);
    Util::SetSeed(c, 99);
    auto first = sequence(a);
    // Drawing in one world does not move another's generator.
    Util::RandInt(Util::rng(c), 1000);
    // World a has drawn eight numbers and c one by now, yet b still repeats the sequence from its
    // start. The sequence of c begins one draw later and therefore differs.
    EXPECT_EQ(sequence(b), first);
    EXPECT_NE(sequence(c), first);
    EXPECT_NE(&Util::rng(a), &Util::rng(b));
}

TEST(Util, ShuffleIsAPermutationAndLeavesTinyArraysAlone) {
    Random rng(5);
    std::vector<int> empty;
    Util::shuffle(rng, empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{42};
    Util::shuffle(rng, one);
    EXPECT_EQ(one, std::vector<int>{42});

    std::vector<int> values(20);
    std::iota(values.begin(), values.end(), 0);
    auto shuffled = values;
    Util::shuffle(rng, shuffled);
    // An unchanged order would also be a legal permutation. The fixed seed makes this check give
    // the same answer on each run.
    EXPECT_NE(shuffled, values);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), values.begin()));
}

TEST(Util, GroundAndSpaceConversions) {
    // The second ground coordinate is z, not y: (1, 2, 3) becomes (1, 3). Going back, the extra
    // argument supplies the height y.
    EXPECT_EQ(Util::toVector2(glm::vec3(1, 2, 3)), glm::vec2(1, 3));
    EXPECT_EQ(Util::toVector3(glm::vec2(4, 5), 6), glm::vec3(4, 6, 5));
    EXPECT_EQ(Util::toVector3(Vector2D{-7, 8}, 0.5f), glm::vec3(-7, 0.5f, 8));
    EXPECT_EQ(Util::toDirect3D(glm::vec2(0.6f, -0.8f)), glm::vec3(0.6f, 0, -0.8f));
}

TEST(Util, VisibilityAgainstTheViewVolume) {
    // Camera at the origin looking down +z.
    glm::mat4 view = glm::lookAt(glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    glm::mat4 viewProjection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f) * view;
    struct Row {
        glm::vec3 min, max;
        bool visible;
    };
    // In the last row both x ends lie outside the view, which is only about 3 units to each side
    // at z = 5, but the box passes through it. A test that looked for a corner inside the view
    // would reject it.
    for (const Row& r : {Row{{-1, -1, 9}, {1, 1, 11}, true},      // ahead
                         Row{{-1, -1, -11}, {1, 1, -9}, false},   // behind
                         Row{{50, -1, 9}, {52, 1, 11}, false},    // far to the side
                         Row{{-1, -1, 150}, {1, 1, 160}, false},  // beyond the far plane
                         Row{{-100, -1, 5}, {100, 1, 6}, true}}) {  // wider than the view, crossing it
        EXPECT_EQ(Util::IsVisibleFrom(r.min, r.max, viewProjection), r.visible)
            << r.min.x << "," << r.min.z << " .. " << r.max.x << "," << r.max.z;
    }
}

TEST(Util, LogedWritesTheExceptionAndAStack) {
    LogCapture log;
    try {
        throw std::out_of_range("slot 7 is empty");
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
    try {
        // An int is not a std::exception, so only the catch-all handler gets it and there is no
        // type or message to pass on.
        throw 5;
    } catch (...) {
        Util::Loged();
    }
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    // rfind with position 0 tests for a prefix. Only the start is compared because the stack lines
    // after it vary between builds.
    EXPECT_EQ(entries[0].message.rfind("[ex] out_of_range: slot 7 is empty\n  at ", 0), 0u) << entries[0].message;
    EXPECT_EQ(entries[1].message.rfind("[ex] unknown exception", 0), 0u);
}

struct FakeGroup {
    float alpha = 0.5f;
    bool blocksRaycasts = false;
};
struct FieldLabel {
    std::string text;
};
struct SetterLabel {
    std::string shown;
    void SetText(std::string t) { shown = std::move(t); }
};

TEST(Util, InterfaceHelpers) {
    FakeGroup group;
    // The last argument is the alpha for the inactive state. Activating ignores it and gives 1.0,
    // and deactivating gives 0.2.
    Util::setActive(&group, true, 0.2f);
    EXPECT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(group.blocksRaycasts);
    Util::setActive(&group, false, 0.2f);
    EXPECT_EQ(group.alpha, 0.2f);
    EXPECT_FALSE(group.blocksRaycasts);
    // A null target is accepted and does nothing. The template argument is spelled out because
    // nullptr has no pointee type to deduce.
    Util::setActive<FakeGroup>(nullptr, true);

    FieldLabel field;
    // The same helper fills a plain text field here and goes through SetText below, depending on
    // what the label type offers.
    Util::showCurrency(&field, 1234567);
    EXPECT_EQ(field.text, "1,234,567");
    SetterLabel setter;
    Util::showCurrency(&setter, -1000);
    EXPECT_EQ(setter.shown, "-1,000");
    Util::showCurrency<FieldLabel>(nullptr, 5);

    World world;
    struct Button : Component {};
    Button& button = world.CreateObject("btn").AddComponent<Button>();
    Util::SetDisable(&button, true);
    EXPECT_FALSE(button.gameObject().activeSelf());
    Util::SetDisable(&button, false);
    EXPECT_TRUE(button.gameObject().activeSelf());
    Util::SetDisable(nullptr, true);
}

TEST(Util, LoadSceneReplacesTheCurrentScene) {
    World world;
    int built = 0;
    world.scenes().RegisterScene("Next", [&](Scene&) { ++built; });
    GameObject& old = world.CreateObject("old");
    // Taken before the load because the plain reference cannot be used once the object is
    // destroyed, while the Ref then tests false.
    Ref<GameObject> oldRef = old.ref();
    Util::LoadScene(world, "Next");
    world.Step(1.0f / 60);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(world.scenes().activeScene().name(), "Next");
    EXPECT_FALSE(oldRef);
}

TEST(JsonHelper, WrapsArraysInItems) {
    std::vector<Pair> items{{1, "a"}, {2, "b"}};
    EXPECT_EQ(JsonHelper::ToJson(items), R"({"Items":[{"id":1,"name":"a"},{"id":2,"name":"b"}]})");
    std::string pretty = JsonHelper::ToJson(items, true);
    EXPECT_NE(pretty.find("\n    \"Items\": ["), std::string::npos) << pretty;
    auto back = JsonHelper::FromJson<Pair>(pretty);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].name, "b");
    EXPECT_TRUE(JsonHelper::ToJson(std::vector<int>{}) == R"({"Items":[]})");
    // A missing Items key reads as an empty array and is not an error.
    EXPECT_TRUE(JsonHelper::FromJson<int>("{}").empty());
    try {
        // The first element has no name and is accepted. The error comes from the string id in the
        // second, and the path counts from zero, giving Items[1].id.
        JsonHelper::FromJson<Pair>(R"({"Items":[{"id":1},{"id":"x"}]})");
        ADD_FAILURE();
    } catch (const json::JsonError& e) {
        EXPECT_EQ(e.path(), "Items[1].id");
    }
    // A bare array is refused, since the wrapper object is required.
    EXPECT_THROW(JsonHelper::FromJson<Pair>("[1,2]"), json::JsonError);
}

}  // namespace
}  // namespace kestrel::test
