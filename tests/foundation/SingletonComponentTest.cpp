/*
 * Checks manager components of which a world has one instance at a time. A component takes the
 * world's slot when it wakes, and a later one does not push it out. Asking a world that has none
 * gives null and creates nothing. Once the holder is destroyed, a duplicate still in the scene can
 * take its place.
 */
#include "foundation/SingletonComponent.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace kestrel::test {

class SoundBoard : public SingletonComponent<SoundBoard> {
public:
    int initiated = 0;
    void Initiate() override {
        // Without this check a duplicate would count as well; with it, initiated counts only runs
        // as the world's instance.
        if (!IsInstance()) return;
        ++initiated;
    }
};

// Throws once its base has been constructed, to show that a failed manager leaves nothing behind
// in the world.
class Refuses : public SingletonComponent<Refuses> {
public:
    Refuses() { throw std::runtime_error("no"); }
};

namespace {

TEST(SingletonComponent, AWorldWithoutTheManagerAnswersNullAndCreatesNothing) {
    World world;
    LogCapture log;
    EXPECT_EQ(SoundBoard::Of(world), nullptr);
    EXPECT_EQ(SoundBoard::Of(world), nullptr) << "asking twice still creates nothing";
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(SingletonComponent, TheFirstComponentRegistersAndADuplicateDoesNotReplaceIt) {
    World world;
    SoundBoard& original = world.CreateObject("Audio").AddComponent<SoundBoard>();
    SoundBoard& duplicate = world.CreateObject("Audio 2").AddComponent<SoundBoard>();
    EXPECT_EQ(SoundBoard::Of(world), &original);
    EXPECT_TRUE(original.IsInstance());
    EXPECT_FALSE(duplicate.IsInstance());
    EXPECT_EQ(original.initiated, 1);
    EXPECT_EQ(duplicate.initiated, 0);

    // The slot empties with its instance; the duplicate left in the scene is found then.
    Destroy(original.gameObject());
    // Steps one frame, so that the destruction has been carried out before the lookup.
    world.Step(0.02f);
    EXPECT_EQ(SoundBoard::Of(world), &duplicate);
    EXPECT_TRUE(duplicate.IsInstance());

    // Once every instance is gone the world has none.
    Destroy(duplicate.gameObject());
    world.Step(0.02f);
    EXPECT_EQ(SoundBoard::Of(world), nullptr);
}

TEST(SingletonComponent, AnInactiveObjectRegistersWhenItWakes) {
    World world;
    GameObject& object = world.CreateObject("Audio");
    // Switched off before the component is added, so that waking, and with it registration, waits
    // for SetActive(true).
    object.SetActive(false);
    SoundBoard& board = object.AddComponent<SoundBoard>();
    EXPECT_FALSE(board.IsInstance());
    EXPECT_EQ(SoundBoard::Of(world), nullptr) << "an inactive manager is not found";
    object.SetActive(true);
    EXPECT_TRUE(board.IsInstance());
    EXPECT_EQ(board.initiated, 1);
    EXPECT_EQ(SoundBoard::Of(world), &board);
}

TEST(SingletonComponent, EachWorldHasItsOwnInstance) {
    // The third world gets no manager, to show that the lookup does not fall back on another
    // world's.
    World a, b, c;
    SoundBoard& inA = a.CreateObject("Audio").AddComponent<SoundBoard>();
    SoundBoard& inB = b.CreateObject("Audio").AddComponent<SoundBoard>();
    EXPECT_EQ(SoundBoard::Of(a), &inA);
    EXPECT_EQ(SoundBoard::Of(b), &inB);
    EXPECT_EQ(SoundBoard::Of(c), nullptr) << "no world borrows another's manager";
}

TEST(SingletonComponent, AManagerThatFailsToConstructLeavesTheSlotEmpty) {
    World world;
    GameObject& object = world.CreateObject("Refuses");
    // The exception reaches the caller of AddComponent unchanged, and the lookup afterwards still
    // gives null.
    EXPECT_THROW(object.AddComponent<Refuses>(), std::runtime_error);
    EXPECT_EQ(Refuses::Of(world), nullptr);
}

}  // namespace
}  // namespace kestrel::test
