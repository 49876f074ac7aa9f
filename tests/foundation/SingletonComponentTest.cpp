#include "foundation/SingletonComponent.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace kestrel::test {

class SoundBoard : public SingletonComponent<SoundBoard> {
public:
    int initiated = 0;
    void Initiate() override {
        if (!IsInstance()) return;
        ++initiated;
    }
};

class Refuses : public SingletonComponent<Refuses> {
public:
    Refuses() { throw std::runtime_error("no"); }
};

namespace {

TEST(SingletonComponent, ATemporaryInstanceIsCreatedOnceWithAWarning) {
    World world;
    World::Scope scope(world);
    LogCapture log;
    SoundBoard* first = SoundBoard::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "Temp Instance of SoundBoard");
    EXPECT_TRUE(SoundBoard::isTemporaryInstance());
    EXPECT_EQ(first->initiated, 1);
    EXPECT_EQ(SoundBoard::instance(), first);
    EXPECT_EQ(log.Count(LogLevel::Warning, "No instance of SoundBoard, a temporary one is created."), 1u);
    EXPECT_EQ(log.Entries().size(), 1u);

    // Once it is gone the next request makes (and announces) a new one.
    Destroy(first->gameObject());
    world.Step(0.02f);
    SoundBoard* second = SoundBoard::instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->initiated, 1);
    EXPECT_EQ(log.Count("No instance of SoundBoard"), 2u);
}

TEST(SingletonComponent, TheFirstComponentRegistersAndADuplicateDoesNotReplaceIt) {
    World world;
    World::Scope scope(world);
    LogCapture log;
    SoundBoard& original = world.CreateObject("Audio").AddComponent<SoundBoard>();
    SoundBoard& duplicate = world.CreateObject("Audio 2").AddComponent<SoundBoard>();
    EXPECT_EQ(SoundBoard::instance(), &original);
    EXPECT_FALSE(SoundBoard::isTemporaryInstance());
    EXPECT_TRUE(original.IsInstance());
    EXPECT_FALSE(duplicate.IsInstance());
    EXPECT_EQ(original.initiated, 1);
    EXPECT_EQ(duplicate.initiated, 0);
    EXPECT_EQ(log.Count("No instance"), 0u);

    // The slot empties with its instance; the duplicate left in the scene is found then.
    Destroy(original.gameObject());
    world.Step(0.02f);
    EXPECT_EQ(SoundBoard::instance(), &duplicate);
    EXPECT_EQ(log.Count("No instance"), 0u);
}

TEST(SingletonComponent, AnInactiveObjectRegistersWhenItWakes) {
    World world;
    World::Scope scope(world);
    GameObject& object = world.CreateObject("Audio");
    object.SetActive(false);
    SoundBoard& board = object.AddComponent<SoundBoard>();
    EXPECT_FALSE(board.IsInstance());
    object.SetActive(true);
    EXPECT_TRUE(board.IsInstance());
    EXPECT_EQ(board.initiated, 1);
}

TEST(SingletonComponent, EachWorldHasItsOwnInstance) {
    World a, b;
    SoundBoard& inA = a.CreateObject("Audio").AddComponent<SoundBoard>();
    SoundBoard& inB = b.CreateObject("Audio").AddComponent<SoundBoard>();
    {
        World::Scope scope(a);
        EXPECT_EQ(SoundBoard::instance(), &inA);
    }
    {
        World::Scope scope(b);
        EXPECT_EQ(SoundBoard::instance(), &inB);
    }
}

TEST(SingletonComponent, FailuresAreLoggedAndGiveNothing) {
    LogCapture log;
    EXPECT_EQ(SoundBoard::instance(), nullptr);  // outside any world
    EXPECT_EQ(log.Count(LogLevel::Error, "Problem during the creation of SoundBoard"), 1u);

    World world;
    World::Scope scope(world);
    EXPECT_EQ(Refuses::instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "No instance of Refuses, a temporary one is created."), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Problem during the creation of Refuses"), 1u);
}

}  // namespace
}  // namespace kestrel::test
