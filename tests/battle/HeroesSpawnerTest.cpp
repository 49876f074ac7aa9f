/*
 * Runs the spawner in an offline room where the local client is both actor 1 and master. Begin
 * connects, creates the room, installs the settings, builds the scene and steps once, after which
 * the master's own character 1001 exists; each test then adds members or bots and inspects the
 * registry. Ids follow a pattern the tests rely on: a member gets its actor number times 1000 plus
 * 1, and the bots here continue from 1002. Bots appear over several frames, so the tests step the
 * world before counting them.
 */
#include "BattleTestKit.h"

#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrel::test {
namespace {

// One offline client, master of its own room, with the battle scene built and started.
class OfflineSpawner : public ::testing::Test {
public:
    void Begin(KestrelConfig settings, int heroLevel = 4) {
        RealtimeClient& c = RealtimeSystem::Of(world).client();
        ASSERT_TRUE(c.SetOfflineMode(true));
        world.Step(0.02f);
        // The hero properties go in before the room and scene exist, because the master's
        // character is made from them on the first step.
        c.SetLocalPlayerProperties(HeroProperties(HeroType::Copo, heroLevel, "Me"));
        ASSERT_TRUE(c.CreateRoom("solo", {}));
        world.Step(0.02f);
        ASSERT_TRUE(c.InRoom());
        settings.CONTROL_START_GAME = true;
        settings.ENABLE_MAP_SCALE = false;
        // Installed before the scene is built, so its objects find these settings when they start.
        KestrelConfig::EnableCopy(world, settings);
        shuffledBefore = TwelvePoints();
        scene = BuildBattleScene(world);
        world.Step(0.02f);  // Start: the master's own character
    }
    // Made by hand and not joined to the room, so tests check such a character through its
    // template's hero field rather than infoHero.
    Player Member(int actor, HeroType hero) {
        Player p;
        p.actorNumber = actor;
        p.customProperties = HeroProperties(hero, 2, "P" + std::to_string(actor));
        return p;
    }
    // The character must exist, as the lookup result is used without a null check.
    glm::vec3 At(int id) { return Character(*scene.spawner, id)->transform().position(); }

    World world;
    BattleScene scene;
    std::vector<glm::vec3> shuffledBefore;
};

TEST_F(OfflineSpawner, FixedLocationStepsMembersAlongTheOffsetAndStacksOneBotCall) {
    KestrelConfig settings = ShortBattleSettings();
    settings.heroSpawnMode = SpawnMode::FixedLocation;
    Begin(settings);
    HeroesSpawner& spawner = *scene.spawner;
    spawner.SpawnCharacter(Member(2, HeroType::Tom));
    spawner.SpawnCharacter(Member(3, HeroType::Jenny));
    ASSERT_EQ(spawner.PlayerCount(), 3);
    // Each member stands one unit further along x: 1001 at 0, 2001 at 1 and 3001 at 2, all raised
    // to 0.3.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(At(n * 1000 + 1), glm::vec3(float(n - 1), 0.3f, 0.0f)) << "member " << n;
    }
    EXPECT_EQ(Character(spawner, 1001)->hero, HeroType::Copo);
    EXPECT_EQ(Character(spawner, 3001)->hero, HeroType::Jenny);

    // Bots come one per frame and, drawn before any of them registers, share one point.
    spawner.SpawnBotsRPC(3, 1);
    // The first bot is there as soon as the call returns, and each step adds one more: 4, 5, then
    // 6.
    EXPECT_EQ(spawner.PlayerCount(), 4);
    world.Step(0.02f);
    EXPECT_EQ(spawner.PlayerCount(), 5);
    world.Step(0.02f);
    ASSERT_EQ(spawner.PlayerCount(), 6);
    for (int id : {1002, 1003, 1004}) {
        // Three members were registered when the point was drawn, so all three bots stand at x =
        // 3.
        EXPECT_EQ(At(id), glm::vec3(3.0f, 0.3f, 0.0f));
        EXPECT_TRUE(spawner.IsBot(id));
    }
}

TEST_F(OfflineSpawner, RandomPointHandsOutShuffledPointsAndBotsContinueThenWrap) {
    Begin(ShortBattleSettings());
    HeroesSpawner& spawner = *scene.spawner;
    const std::vector<glm::vec3> order = scene.points->playerPositions;  // shuffled at spawner start
    ASSERT_NE(order, shuffledBefore);
    for (int actor = 2; actor <= 4; ++actor) spawner.SpawnCharacter(Member(actor, HeroType::Tom));
    for (int actor = 1; actor <= 4; ++actor) {
        // Actor 1 takes the first shuffled point and actor 4 the fourth, raised by 0.3.
        EXPECT_EQ(At(actor * 1000 + 1), order[actor - 1] + glm::vec3(0, 0.3f, 0)) << "actor " << actor;
    }
    spawner.SpawnBotsRPC(10, 1);
    for (int i = 0; i < 10; ++i) world.Step(0.02f);
    ASSERT_EQ(spawner.PlayerCount(), 14);
    // Ids and points are drawn together: the k-th drawn bot has id 1002 + k and point 5 + k.
    for (int k = 0; k < 10; ++k) {
        // Four points are taken by members, so bot 0 gets index 4 and bot 7 gets index 11. Bots 8
        // and 9 wrap to indexes 0 and 1 and share the points of actors 1 and 2.
        EXPECT_EQ(At(1002 + k), order[(4 + k) % 12] + glm::vec3(0, 0.3f, 0)) << "bot " << k;
    }
}

// The table fits a range from half the root level, at least 1, to two above it, at most 9: level 3
// gives 1 to 5, and level 10 gives 5 to 9.
TEST_F(OfflineSpawner, BotLevelsFollowTheMasterHeroLevel) {
    struct Case {
        int root, low, high;
    };
    for (Case c : {Case{1, 1, 3}, Case{3, 1, 5}, Case{8, 4, 9}, Case{10, 5, 9}}) {
        SCOPED_TRACE("root level " + std::to_string(c.root));
        // Each case needs its own world and room, so the fixture is instantiated by hand. The
        // empty TestBody is there because the base class leaves it pure virtual.
        struct Run : OfflineSpawner {
            void TestBody() override {}
        } run;
        run.Begin(ShortBattleSettings(), c.root);
        run.scene.spawner->SpawnBotsRPC(40, 1);
        for (int i = 0; i < 40; ++i) run.world.Step(0.02f);
        std::set<int> levels;
        std::set<std::string> names;
        for (IBattleCharacter* bot : run.scene.spawner->Players()) {
            auto* t = dynamic_cast<TestCharacter*>(bot);
            // Skips the master's own character, which is in the same registry.
            if (!t->isBot) continue;
            levels.insert(t->level);
            names.insert(t->name);
            EXPECT_TRUE(t->hero == HeroType::Jenny || t->hero == HeroType::Guzo);
            EXPECT_EQ(t->infoHero, t->hero);
        }
        ASSERT_FALSE(levels.empty());
        // The lowest level has to turn up among the 40 bots, while the highest is only a limit.
        EXPECT_EQ(*levels.begin(), c.low);
        EXPECT_LE(*levels.rbegin(), c.high);
        EXPECT_EQ(names.size(), 40u) << "names repeat with a number once the list is used up";
        EXPECT_TRUE(names.count("Pico") && names.count("Pico 2"));
    }
}

TEST_F(OfflineSpawner, RegistryLookupsRemovalsAndTheLastOneStanding) {
    Begin(ShortBattleSettings());
    HeroesSpawner& spawner = *scene.spawner;
    spawner.SpawnCharacter(Member(2, HeroType::Tom));
    LogCapture log;
    EXPECT_EQ(spawner.GetPlayer(77), nullptr);
    EXPECT_TRUE(log.Contains("Oop, missing hero:77 in dictionary"));
    spawner.RemovePlayer(77);
    EXPECT_TRUE(log.Contains("Error, remove player missing :77"));
    // Two characters are still registered, so there is no winner yet.
    EXPECT_FALSE(spawner.HasFinishGame().first);

    spawner.RemovePlayer(2001);
    EXPECT_EQ(spawner.PlayerCount(), 1);
    EXPECT_EQ(spawner.createdCount(), 2u) << "the object list never shrinks";
    // Removal also releases the network view, not just the registry entry.
    EXPECT_FALSE(RealtimeSystem::Of(world).client().HasView(2001));
    auto [finished, winner] = spawner.HasFinishGame();
    EXPECT_TRUE(finished);
    ASSERT_NE(winner, nullptr);
    EXPECT_EQ(winner->BattlePlayerId(), 1001);
}

TEST_F(OfflineSpawner, TutorialBotsAndCharactersThatCannotBeMade) {
    Begin(ShortBattleSettings());
    HeroesSpawner& spawner = *scene.spawner;
    std::vector<IBattleCharacter*> bots =
        spawner.SpawnBotsTutorial({{5, 0, 5}, {-5, 0, 5}}, HeroType::Chaipa, 300, false);
    ASSERT_EQ(bots.size(), 2u);
    for (IBattleCharacter* bot : bots) {
        auto* t = dynamic_cast<TestCharacter*>(bot);
        EXPECT_EQ(t->hero, HeroType::Chaipa);
        // The requested hero selects the template, but the data given to a tutorial bot says Tom
        // whichever hero that is.
        EXPECT_EQ(t->infoHero, HeroType::Tom);
        EXPECT_EQ(t->level, 1);
        EXPECT_EQ(t->name, "Bot");
        EXPECT_EQ(t->health, 300);
        EXPECT_FALSE(t->healthBarVisible);
        EXPECT_EQ(spawner.GetPlayer(t->viewId), bot);
    }
    EXPECT_EQ(dynamic_cast<TestCharacter*>(bots[1])->transform().position(), glm::vec3(-5, 0.3f, 5));

    Player noHero;
    noHero.actorNumber = 5;
    // A player without a hero property is refused with an exception, whereas the missing template
    // below is logged and skipped.
    EXPECT_THROW(spawner.SpawnCharacter(noHero), std::invalid_argument);

    LogCapture log;
    spawner.heroesTemplate = TemplateConfigs{};
    spawner.SpawnCharacter(Member(6, HeroType::Poker));
    EXPECT_TRUE(log.Contains("Missing hero template :1007"));
    // The master and the two tutorial bots; neither failed attempt left an entry behind.
    EXPECT_EQ(spawner.PlayerCount(), 3);
}

}  // namespace
}  // namespace kestrel::test
