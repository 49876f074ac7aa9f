/*
 * Checks the game settings record: its defaults, its JSON form, its link to a world, and its
 * helpers for bot counts, rosters and names. Enable makes the world refer to the very object it is
 * called on, while EnableCopy gives the world a copy of its own, so the two differ in what the
 * caller must keep alive. Bot counts and names are drawn from seeded generators, which makes each
 * run repeat.
 */
#include "foundation/KestrelConfig.h"

#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace kestrel::test {
namespace {

// A std::queue can be read only by popping it, so this takes its own copy and empties that, front
// first.
std::vector<std::string> Drain(std::queue<std::string> q) {
    std::vector<std::string> out;
    for (; !q.empty(); q.pop()) out.push_back(q.front());
    return out;
}

// Gives the distinct names N0, N1 and so on. Up to ten of them, text order equals number order,
// which the permutation test relies on when it sorts.
KestrelConfig WithNames(int count) {
    KestrelConfig config;
    for (int i = 0; i < count; ++i) config.botNameArray.push_back("N" + std::to_string(i));
    return config;
}

TEST(KestrelConfig, DefaultsBeforeTheAssetApplies) {
    KestrelConfig c;
    EXPECT_EQ(c.GAME_SERVER_VERSION, "v1.0");
    EXPECT_TRUE(c.IS_USE_ON_GUI);
    EXPECT_TRUE(c.IS_MUTE);
    EXPECT_FALSE(c.IS_MUTE_SOUND);
    EXPECT_FLOAT_EQ(c.AUDIO_MIN_DISTANCE, 0.5f);
    EXPECT_FLOAT_EQ(c.AUDIO_MAX_DISTANCE, 50.0f);
    EXPECT_EQ(c.SQL_MATCHING_ID, 1);
    EXPECT_FLOAT_EQ(c.SECOND_TIME_START_PHASE, 30.0f);
    EXPECT_FLOAT_EQ(c.SECOND_TIME_DELAY_SCALE_MAP, 10.0f);
    EXPECT_FLOAT_EQ(c.DURATION_SCALE_MAP, 300.0f);
    EXPECT_EQ(c.BOTS_BATTLE_TUTORIAL, 15);
    EXPECT_EQ(c.DAMAGE_OUTLINE_MAP, 100);
    // The widths are fixed here because they decide which content values fit: 300, for example, is
    // out of range for the byte HERO_TESTING_ID.
    static_assert(std::is_same_v<decltype(c.DAMAGE_OUTLINE_MAP), std::int16_t>);
    static_assert(std::is_same_v<decltype(c.HERO_TESTING_ID), std::uint8_t>);
    EXPECT_FLOAT_EQ(c.MIN_SIZE_OUTLINE, 1.0f);
    EXPECT_FLOAT_EQ(c.RANGE_RANDOM_OUTLINE, 10.0f);
    EXPECT_TRUE(c.ENABLE_MAP_SCALE);
    EXPECT_EQ(c.heroSpawnMode, SpawnMode::FixedLocation);
    EXPECT_EQ(c.GAME_MODE, GameMode::NONE);
    EXPECT_TRUE(c.botsArray.empty());
    EXPECT_FALSE(c.serverSettings || c.userData || c.BATTLE_END_DATA);
}

TEST(KestrelConfig, EveryAuthoredFieldIsReadFromTheAsset) {
    const std::set<std::string> expected = {
        "VERSION", "GAME_SERVER_VERSION", "UPDATE_GS_BOX", "IS_USE_ON_GUI", "PASS_FIND_MATCH", "IS_MUTE",
        "IS_MUTE_SOUND", "IS_MUTE_MUSIC", "AUDIO_MIN_DISTANCE", "AUDIO_MAX_DISTANCE", "SQL_MATCHING_ID", "GAME_MODE",
        "BATTLE_WITH_OFFLINE", "SECOND_TIME_START_PHASE", "SECOND_TIME_DELAY_SCALE_MAP", "DURATION_SCALE_MAP",
        "HEALTH_ITEM_DEFAULT", "BATTLE_WITH_DEV_MODE", "BOTS_BATTLE", "BOTS_BATTLE_TUTORIAL", "DAMAGE_OUTLINE_MAP",
        "MIN_SIZE_OUTLINE", "RANGE_RANDOM_OUTLINE", "GET_CONFIG_ON_LOAD", "ENABLE_MAP_SCALE", "CONTROL_START_GAME",
        "UNLOCK_ALL_HEROES", "UNLOCK_ALL_HEROES_OF_BOT", "HERO_TESTING_ID", "heroSpawnMode", "PASS_TUTORIAL",
        "botsArray", "botNameArray"};
    std::set<std::string> mapped;
    // The conversion writes every mapped field, so the keys of a default record are the mapping
    // itself. Comparing whole sets catches a dropped key as well as an extra one; a newly mapped
    // field has to be added to the list above.
    const nlohmann::json written = KestrelConfig{};
    for (const auto& [key, value] : written.items()) mapped.insert(key);
    EXPECT_EQ(mapped, expected);

    // A value for each field reaches the record.
    KestrelConfig read = json::FromJsonText<KestrelConfig>(
        R"({"GAME_SERVER_VERSION": "v2", "DAMAGE_OUTLINE_MAP": 7, "heroSpawnMode": "RandomPoint",
            "HERO_TESTING_ID": 8, "BATTLE_WITH_DEV_MODE": true, "botsArray": [{"leagueId": 2, "bots": ["Poker"]}]})");
    EXPECT_EQ(read.GAME_SERVER_VERSION, "v2");
    EXPECT_EQ(read.DAMAGE_OUTLINE_MAP, 7);
    EXPECT_EQ(read.heroSpawnMode, SpawnMode::RandomPoint);
    EXPECT_EQ(read.HERO_TESTING_ID, 8);
    EXPECT_TRUE(read.BATTLE_WITH_DEV_MODE);
    // The roster is found by its leagueId, not its position: league 2 is the only entry, at index
    // 0.
    EXPECT_EQ(read.GetArrayBot(2), std::vector<HeroType>{HeroType::Poker});
    // FromJsonText accepts a partial document, whereas KestrelConfig::FromDocument refuses one
    // that lacks BOTS_BATTLE, as ContentTest.cpp shows.
    EXPECT_TRUE(read.IS_USE_ON_GUI);  // absent: keeps its default
}

TEST(KestrelConfig, EnableBecomesTheWorldsSettingsAndSetsTheStartOfflineFlag) {
    World world;
    LogCapture log;
    EXPECT_EQ(KestrelConfig::Of(world), nullptr) << "no settings until some are enabled";
    KestrelConfig config;
    config.BATTLE_WITH_OFFLINE = true;
    config.Enable(world);
    // Compares addresses: the world uses this object and no copy, so it has to live until it is
    // disabled.
    EXPECT_EQ(KestrelConfig::Of(world), &config);
    EXPECT_EQ(log.Count(LogLevel::Info, "Enable Kestrel Config!"), 1u);
    ASSERT_TRUE(config.serverSettings);
    EXPECT_TRUE(config.serverSettings->startInOfflineMode);

    // Settings already present are kept, and their flag follows the asset.
    auto settings = config.serverSettings;
    // States the starting value, so that the false seen below can only come from the second
    // Enable.
    settings->startInOfflineMode = true;
    config.BATTLE_WITH_OFFLINE = false;
    config.Enable(world);
    EXPECT_EQ(config.serverSettings, settings);
    EXPECT_FALSE(settings->startInOfflineMode);

    // Disabling other settings leaves these; disabling these leaves the world without any.
    KestrelConfig other;
    other.Disable(world);
    EXPECT_EQ(KestrelConfig::Of(world), &config);
    config.Disable(world);
    EXPECT_EQ(KestrelConfig::Of(world), nullptr);
}

TEST(KestrelConfig, EachWorldHasItsOwnSettings) {
    KestrelConfig asset;
    asset.VERSION = "asset";
    World a, b, bare;
    KestrelConfig& inA = KestrelConfig::EnableCopy(a, asset);
    KestrelConfig& inB = KestrelConfig::EnableCopy(b, asset);
    ASSERT_EQ(KestrelConfig::Of(a), &inA);
    ASSERT_EQ(KestrelConfig::Of(b), &inB);
    // Changes the copy in world a; world b must keep the default mode and still carry the version
    // taken from the asset.
    KestrelConfig::Of(a)->GAME_MODE = GameMode::BATTLE_TUTORIAL;
    EXPECT_EQ(KestrelConfig::Of(b)->GAME_MODE, GameMode::NONE);
    EXPECT_EQ(KestrelConfig::Of(b)->VERSION, "asset");
    // The server settings must be separate objects too. If the copies shared one, the offline flag
    // of one world would change the other's.
    EXPECT_NE(inA.serverSettings, inB.serverSettings);
    EXPECT_EQ(KestrelConfig::Of(bare), nullptr) << "a world without settings borrows none";
}

TEST(KestrelConfig, BotBattleUpToTwentyIsUnchanged) {
    Random rng(1);
    KestrelConfig config;
    // 20 is the last count left alone; the next test starts at 21. Each is drawn 50 times, since a
    // reduction would be random.
    for (int count : {0, 14, 20}) {
        config.BOTS_BATTLE = count;
        for (int i = 0; i < 50; ++i) ASSERT_EQ(config.GetBotBattle(rng), count);
    }
}

TEST(KestrelConfig, BotBattleAboveTwentyIsOneToSevenLower) {
    Random rng(7);
    KestrelConfig config;
    config.BOTS_BATTLE = 21;
    std::map<int, int> seen;
    // Enough draws for the tolerances below: the mean has a standard error of about 0.011 against
    // 0.05 allowed, and the share of 20s about 0.0024 against 0.015.
    const int draws = 20000;
    long long total = 0;
    for (int i = 0; i < draws; ++i) {
        int n = config.GetBotBattle(rng);
        ASSERT_GE(n, 14);
        ASSERT_LE(n, 20);
        ++seen[n];
        // Sums how much was taken off, from 1 (result 20) to 7 (result 14), so the average can be
        // compared with E[a] + E[c] = 2 + 1.465.
        total += 21 - n;
    }
    EXPECT_EQ(seen.size(), 7u);  // every count 14..20 occurs
    // E[a] = 2, E[c] = 0.69 * 1 + 0.31 * 2.5 = 1.465.
    EXPECT_NEAR(static_cast<double>(total) / draws, 3.465, 0.05);
    // 20 needs a = 0 and c = 1: 0.2 * 0.69.
    EXPECT_NEAR(seen[20] / static_cast<double>(draws), 0.138, 0.015);
}

TEST(KestrelConfig, ArrayBotByLeague) {
    KestrelConfig config;
    // Covers a filled roster, an empty one, and league 3 listed twice with different heroes.
    config.botsArray = {{1, 1, {HeroType::Jenny, HeroType::Guzo}}, {2, 2, {}}, {3, 3, {HeroType::Poker}},
                        {3, 3, {HeroType::Copo}}};
    using V = std::vector<HeroType>;
    EXPECT_EQ(config.GetArrayBot(1), (V{HeroType::Jenny, HeroType::Guzo}));
    EXPECT_EQ(config.GetArrayBot(2), V{HeroType::Tom});  // empty roster
    EXPECT_EQ(config.GetArrayBot(9), V{HeroType::Tom});  // unknown league
    EXPECT_EQ(config.GetArrayBot(3), V{HeroType::Poker});  // first entry of a league
    config.UNLOCK_ALL_HEROES_OF_BOT = true;
    // With the flag set, the league no longer matters: 1, which has its own roster, and 9, which
    // has none, give the same fixed five in this order.
    for (int league : {1, 9}) {
        EXPECT_EQ(config.GetArrayBot(league),
                  (V{HeroType::Tom, HeroType::Jenny, HeroType::Jubas, HeroType::Copo, HeroType::Chaipa}));
    }
}

TEST(KestrelConfig, BotNamesAreAShuffledPrefixAndRepeatForASeed) {
    // Builds the generator and the config anew each time. GetBotNames reorders the name array, so
    // a second draw from the same config would start from another order and the seed alone would
    // not repeat it.
    auto draw = [](std::uint64_t seed, int length) {
        Random rng(seed);
        KestrelConfig config = WithNames(10);
        auto names = Drain(config.GetBotNames(rng, length));
        // The array itself is shuffled in place, and the queue is its front.
        EXPECT_TRUE(std::equal(names.begin(), names.end(), config.botNameArray.begin()));
        return names;
    };
    auto first = draw(11, 6);
    EXPECT_EQ(first.size(), 6u);
    // As long as there are enough names, none is used twice.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 6u);
    EXPECT_EQ(draw(11, 6), first);
    EXPECT_NE(draw(12, 6), first);
    EXPECT_EQ(draw(11, 0).size(), 0u);

    // A full-length draw is a permutation.
    auto all = draw(5, 10);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, WithNames(10).botNameArray);
}

TEST(KestrelConfig, MoreBotsThanNamesReuseNamesWithANumber) {
    Random rng(3);
    KestrelConfig config = WithNames(3);
    auto names = Drain(config.GetBotNames(rng, 7));
    ASSERT_EQ(names.size(), 7u);
    // Taken after the call, because the expected names follow the shuffled order, not the original
    // one.
    const auto& shuffled = config.botNameArray;
    // Name i is shuffled[i % 3], with the round i / 3 + 1 added from the second round on. So index
    // 3 is the first name with " 2", and index 6 is the first name again, with " 3".
    EXPECT_EQ(names[3], shuffled[0] + " 2");
    EXPECT_EQ(names[5], shuffled[2] + " 2");
    EXPECT_EQ(names[6], shuffled[0] + " 3");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 7u);

    KestrelConfig none;
    // Without any names to reuse, the bots are simply numbered from 1.
    EXPECT_EQ(Drain(none.GetBotNames(rng, 2)), (std::vector<std::string>{"Bot 1", "Bot 2"}));
}

}  // namespace
}  // namespace kestrel::test
