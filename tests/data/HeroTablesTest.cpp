/*
 * Exercises the hero configuration containers: upgrade prices, content stats, stat sprites, the
 * registry of hero models and the bot limits. The containers with a dictionary are filled as plain
 * lists and need InitDic before a lookup; of several entries with one key, the first wins. A
 * missed price, stats or hero lookup gives a usable fallback instead of null. In the registry,
 * account records must follow InitDic, because InitDic resets and locks the models.
 */
#include "data/HeroesBotConfig.h"
#include "data/HeroesDataConfig.h"
#include "data/HeroesStatsConfig.h"
#include "data/HeroesUpgradeConfig.h"
#include "foundation/DevMode.h"
#include "foundation/KestrelConfig.h"
#include "HeroFixtures.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(HeroesUpgradeConfig, PriceOfALevelAndTheTopMarker) {
    HeroesUpgradeConfig config;
    config.heroUpradeDataByLevel = {{2, 20, 10}, {3, 50, 20}, {2, 999, 999}};
    config.InitDic();
    // The fallback carries zero prices, so a caller has to ask IsMaxLevel() before reading them as
    // the cost of an upgrade.
    const HeroUpradeData top{HeroUpradeData::kMaxLevelMarker, 0, 0};
    struct Case {
        int level;
        HeroUpradeData expected;
    };
    for (const Case& c : {Case{2, {2, 20, 10}},  // the first entry of a level wins
                          Case{3, {3, 50, 20}},
                          Case{1, top},  // level 1 is never bought
                          Case{4, top},  // beyond the table: the hero is at its highest level
                          Case{HeroUpradeData::kMaxLevelMarker, top}}) {
        HeroUpradeData got = config.GetHeroUpradeData(c.level);
        EXPECT_EQ(got, c.expected) << "level " << c.level;
    }
    EXPECT_TRUE(config.GetHeroUpradeData(4).IsMaxLevel());
}

TEST(HeroesStatsConfig, StatsAreSharedAndMissingHeroesLogged) {
    HeroesStatsConfig config;
    config.heroesStats = {Stats(HeroType::Tom, 3000, 4.2f, 8), Stats(HeroType::Tom, 1, 1, 1)};
    config.InitDic();
    // The lookup hands out the configuration's own record, so a change made through the result
    // would reach later callers as well.
    EXPECT_EQ(config.GetHeroStats(HeroType::Tom, 5), config.heroesStats[0]);
    EXPECT_EQ(config.GetHeroStats(HeroType::Tom, 5)->health, 3000);  // the level is not applied
    LogCapture log;
    // A miss gives an empty record and two log lines. The level asked for is 0, yet the log names
    // 1.
    auto missing = config.GetHeroStats(HeroType::Poker, 0);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->health, 0);
    EXPECT_TRUE(log.Contains("Missing stats of hero Poker"));
    EXPECT_TRUE(log.Contains("GetHeroStats is missing level:1"));
}

// The row name picks the rule, and for some names the detail type refines it: a radius gives the
// bomb sprite under Bomb, the range sprite under skill and nothing under SHORTGUN. Letter case is
// not treated alike: radius, spread angle and private skill names match in either case, whereas
// BOMB and DURATION have to be upper case.
TEST(HeroesStatsConfig, StatSpritesByRowNameAndDetailType) {
    HeroesStatsConfig config;
    for (StatType t : {StatType::Health, StatType::Bomb, StatType::Longgun, StatType::Shortgun, StatType::Range,
                       StatType::Cooldown, StatType::Skill_Guzo}) {
        // The key repeats the stat name, so a failure shows which entry was picked. Damage and
        // Skill_Tom get no entry, and two of the misses below depend on that.
        config.uiStatConfigs.push_back({t, {"sprite:" + ToString(t)}});
    }
    config.uiStatConfigs.push_back({StatType::Health, {"second health"}});
    config.InitDic();
    struct Case {
        const char* type;
        const char* name;
        const char* sprite;  // "" for none
    };
    for (const Case& c : {Case{"SKILL", "Health", "sprite:Health"},  // a stat name with a sprite; first wins
                          Case{"SKILL", "SMASH", "sprite:Skill_Guzo"},  // a private skill name, any case
                          Case{"SKILL", "smash", "sprite:Skill_Guzo"},
                          Case{"SKILL", "Dash", ""},  // rule matched, nothing configured for Skill_Tom
                          Case{"X", "BOMB", "sprite:Bomb"},
                          Case{"X", "bomb", ""},  // weapon names compare as given
                          Case{"X", "LONGGUN", "sprite:Longgun"},
                          Case{"X", "SHORTGUN", "sprite:Shortgun"},
                          Case{"Bomb", "Radius", "sprite:Bomb"},
                          Case{"skill", "RADIUS", "sprite:Range"},
                          Case{"SHORTGUN", "RADIUS", ""},
                          Case{"SKILL", "DURATION", "sprite:Cooldown"},
                          Case{"SKILL", "Duration", ""},
                          Case{"shortgun", "spread angle", "sprite:Shortgun"},
                          Case{"SKILL", "SPREAD ANGLE", "sprite:Range"},
                          Case{"X", "Damage", ""}}) {  // a stat name without a sprite
        // A new sprite for each case keeps the key of an earlier match from showing up in a later
        // miss.
        Sprite sprite;
        bool found = config.TryToGetStatSprite(c.type, c.name, sprite);
        EXPECT_EQ(found, *c.sprite != 0) << c.type << " / " << c.name;
        EXPECT_EQ(sprite.key, c.sprite) << c.type << " / " << c.name;
    }
}

// Does not call ResetData, so the account record is the one the model was constructed with.
std::shared_ptr<HeroDataModel> Hero(HeroType type, const std::string& name) {
    auto m = std::make_shared<HeroDataModel>();
    m->heroType = type;
    m->heroName = name;
    return m;
}

// Three models of two types, the first with ownership and level 6 so that a reset has something to
// clear. InitDic is left to each test, which lets a test start its log capture beforehand.
struct Registry : ::testing::Test {
    HeroesDataConfig config;
    void SetUp() override {
        config.heroesData = {Hero(HeroType::Tom, "first"), Hero(HeroType::Jenny, "Jenny"), Hero(HeroType::Tom, "second")};
        config.heroesData[0]->hasData = true;
        config.heroesData[0]->gsData->heroLevel = 6;
    }
};

TEST_F(Registry, InitDicResetsAndLocksEveryHeroAndTheFirstOfATypeWins) {
    // The capture has to exist before InitDic, which writes the message while it runs. The 2
    // counts distinct hero types, not the three list entries.
    LogCapture log;
    config.InitDic();
    EXPECT_TRUE(log.Contains("init dic hero with :2"));
    EXPECT_EQ(config.GetHeroData(HeroType::Tom)->heroName, "first");
    // The loop walks the list, not the dictionary, so it also covers the second Tom, which no
    // lookup returns but which is reset all the same.
    for (const auto& m : config.heroesData) {
        EXPECT_FALSE(m->hasData);
        EXPECT_EQ(m->Level(), 1);
        EXPECT_EQ(m->gsData->heroCard, 0);
    }
    // A world without developer mode, so the count rests on ownership alone.
    World world;
    EXPECT_EQ(config.GetHeroUnlock(world), 0);
}

TEST_F(Registry, AccountRecordsUnlockKnownHeroesAndSkipUnknownOnes) {
    config.InitDic();
    LogCapture log;
    // The first value is the account's hero index and the second its level: index 2 reaches Jenny,
    // index 9 matches no model and is logged and skipped.
    config.AddGsDatas({GsHeroData{2, 4, 7, 30}, GsHeroData{9, 3, 0, 0}});
    EXPECT_TRUE(log.Contains("Error, You have missing hero :9 in hero config"));
    auto jenny = config.GetHeroData(HeroType::Jenny);
    EXPECT_TRUE(jenny->hasData);
    EXPECT_EQ(jenny->Level(), 4);
    EXPECT_EQ(jenny->gsData->trophies, 30);
    World world;
    EXPECT_FALSE(config.GetHeroData(HeroType::Tom)->IsUnlock(world));  // absent from the account: locked
    EXPECT_EQ(config.GetHeroUnlock(world), 1);
    EXPECT_EQ(config.GetHeroLevel(2), 4);
    // An unknown index reads as level 1, the same as a hero that was never upgraded.
    EXPECT_EQ(config.GetHeroLevel(9), 1);

    // Resets the models in place: the pointer fetched earlier sees the cleared values.
    config.InitiateData();
    EXPECT_EQ(jenny->Level(), 1);
    EXPECT_EQ(jenny->gsData->heroCard, 0);
    EXPECT_EQ(jenny->gsData->trophies, 0);
}

TEST_F(Registry, UnknownHeroGivesAnEmptyModelThatIsNotStored) {
    config.InitDic();
    LogCapture log;
    auto poker = config.GetHeroData(HeroType::Poker);
    // The result is not null, so a caller recognises the miss by the type None.
    ASSERT_TRUE(poker);
    EXPECT_EQ(poker->heroType, HeroType::None);
    EXPECT_TRUE(log.Contains("error,hero data is missing ! - Poker"));
    EXPECT_EQ(config.dicHeroes.size(), 2u);
}

TEST(HeroDataModel, UnlockCardsAndInitialisation) {
    auto tom = Hero(HeroType::Tom, "Tom");
    tom->ResetData();
    EXPECT_EQ(tom->gsData->index, 1);
    tom->AddHeroCard(12);
    tom->AddHeroTrophies(40);
    tom->gsData->heroLevel = 3;
    // Unlocking starts the hero afresh: level 3, 12 cards and 40 trophies all go back to their
    // starting values.
    tom->Unlock();
    EXPECT_TRUE(tom->hasData);
    EXPECT_EQ(tom->Level(), 1);
    EXPECT_EQ(tom->gsData->heroCard, 0);
    EXPECT_EQ(tom->gsData->trophies, 0);

    HeroesStatsConfig stats;
    stats.heroesStats = {Stats(HeroType::Jenny, 2600, 4.5f, 8)};
    stats.InitDic();
    auto jenny = Hero(HeroType::Jenny, "Jenny");
    // Starts below the lowest level, so the 1 expected later has to come from OnInit.
    jenny->gsData->heroLevel = 0;
    KestrelConfig settings;
    // With this setting OnInit marks the hero as owned without any account record.
    settings.UNLOCK_ALL_HEROES = true;
    LogCapture log;
    jenny->OnInit(stats, &settings);
    EXPECT_TRUE(log.Contains("Init hero data model"));
    EXPECT_EQ(jenny->Level(), 1);
    EXPECT_TRUE(jenny->hasData);
    EXPECT_EQ(jenny->statsOfHero, stats.heroesStats[0]);  // the content's record until the server's arrives
}

// IsUnlock looks for the developer mode in the world passed in, on each call. The answer can
// therefore change while the model does not, and hasData stays false throughout.
TEST(HeroDataModel, DeveloperModeShowsLockedHeroesAsUnlocked) {
    auto tom = Hero(HeroType::Tom, "Tom");
    World world, other;
    EXPECT_FALSE(tom->IsUnlock(world));  // no developer mode in the world
    GameObject& object = world.CreateObject("dev");
    DevMode& dev = object.AddComponent<DevMode>();
    // Having the component is not enough; its switch decides.
    dev.isEnable = false;
    EXPECT_FALSE(tom->IsUnlock(world));
    dev.isEnable = true;
    EXPECT_TRUE(tom->IsUnlock(world));
    EXPECT_FALSE(tom->IsUnlock(other)) << "another world's developer mode unlocks nothing here";
    EXPECT_FALSE(tom->hasData);
}

TEST(HeroesBotConfig, DefaultsAndServerCopy) {
    HeroesBotConfig bots;
    EXPECT_EQ(bots.MinLevel, 1);
    EXPECT_EQ(bots.MaxLevel, 10);
    EXPECT_FLOAT_EQ(bots.MinPercentHP, 0.25f);
    // Positional order: lowest and highest level, shortest and longest state time, lowest and
    // highest health share.
    GSHeroesBotConfig gs{2, 7, 10, 20, 0.3f, 0.6f};
    bots.OnInitGS(gs);
    EXPECT_EQ(bots.MinLevel, 2);
    EXPECT_EQ(bots.MaxLevel, 7);
    EXPECT_FLOAT_EQ(bots.MinStateTimes, 10);
    EXPECT_FLOAT_EQ(bots.MaxStateTimes, 20);
    EXPECT_FLOAT_EQ(bots.MinPercentHP, 0.3f);
    EXPECT_FLOAT_EQ(bots.MaxPercentHP, 0.6f);
}

}  // namespace
}  // namespace kestrel::test
