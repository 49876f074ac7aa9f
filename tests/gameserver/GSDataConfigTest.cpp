/*
 * Checks how a GSDataConfig read from JSON is laid over the built-in content tables. ConvertData
 * writes the parts the JSON carries into the objects named by Targets and leaves the rest alone.
 * Conversion changes those tables in place, so cases start from freshly loaded content and compare
 * against values saved beforehand.
 */
#include "gameserver/GSDataConfig.h"

#include "data/ContentLoader.h"
#include "data/HeroContent.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrel::test {

namespace {
// Owns everything a conversion writes to. Targets() hands out raw pointers and a callback that
// captures this, so the object must outlive the returned Targets and must not be moved meanwhile.
struct Tables {
    HeroContent content = LoadHeroContent(ContentLoader::DefaultDir());
    // The preset name shows whether a conversion replaced the list or kept it.
    std::vector<std::string> botNames{"Local"};
    // Holds the length of each list handed to applyAIConfigs, so an empty vector means the
    // callback was not run.
    std::vector<std::size_t> aiCalls;

    Tables() { content.heroesData->InitDic(); }

    GSDataConfig::Targets Targets() {
        GSDataConfig::Targets t;
        // Captured by value below, so the callback keeps its own share of the hero table.
        auto heroes = content.heroesData;
        t.heroModel = [heroes](HeroType type) { return heroes->GetHeroData(type); };
        // Both entries point to the same table, so Weapons() shows whatever either of them
        // receives.
        t.weaponTables = {content.commonSkills.get(), content.commonSkills.get()};
        t.skillTables = {content.privateSkills.get()};
        t.applyAIConfigs = [this](const std::vector<GSAIConfig>& configs) { aiCalls.push_back(configs.size()); };
        t.botConfig = content.heroesBotConfig.get();
        t.botNames = &botNames;
        return t;
    }
    std::shared_ptr<CommonSkillConfig> Weapons(HeroType h) { return content.commonSkills->GetCommonSkillData(h); }
};
}  // namespace

TEST(GSDataConfig, LaysOnlyThePartsItCarries) {
    Tables tables;
    // Saved before the conversion, so the checks hold whatever numbers the content files contain.
    const int longGunBefore = tables.Weapons(HeroType::Tom)->longGunSkill->damage;
    const float sprayBefore = tables.content.privateSkills->spraySkillData->cooldown;
    const int botMaxBefore = tables.content.heroesBotConfig->MaxLevel;
    const float jennySpeedBefore = tables.content.heroesData->GetHeroData(HeroType::Jenny)->GetSpeed();

    // Entries are matched by position: the first one belongs to Tom although it says heroType 0,
    // and the conversion replaces that number with Tom's own.
    GSDataConfig config = json::FromJsonText<GSDataConfig>(R"({
        "HeroesStats": [{"heroType": 0, "health": 4321, "speed": 9.5, "increaseByLevel": 0}],
        "AllCommonSkills": [{"index": 0, "bomb": {"damage": 777, "range": 6, "cooldown": 1, "radius": 3}}],
        "PrivateSkills": {"tom": {"cooldown": 2.5, "range": 11}}
    })");
    config.ConvertData(tables.Targets());

    auto tom = tables.content.heroesData->GetHeroData(HeroType::Tom);
    ASSERT_TRUE(tom->StatsOfHero());
    EXPECT_EQ(tom->StatsOfHero()->heroType, HeroType::Tom) << "entry i is hero i + 1";
    EXPECT_EQ(tom->GetHealth(), 4321);
    EXPECT_FLOAT_EQ(tom->GetSpeed(), 9.5f);
    EXPECT_FLOAT_EQ(tables.content.heroesData->GetHeroData(HeroType::Jenny)->GetSpeed(), jennySpeedBefore);

    EXPECT_EQ(tables.Weapons(HeroType::Tom)->bombSkill->damage, 777);
    EXPECT_EQ(tables.Weapons(HeroType::Tom)->bombSkill->radius, 3);
    EXPECT_EQ(tables.Weapons(HeroType::Tom)->longGunSkill->damage, longGunBefore) << "absent weapon kept";
    // The "tom" entry ends up in dashSkillData.
    EXPECT_FLOAT_EQ(tables.content.privateSkills->dashSkillData->cooldown, 2.5f);
    EXPECT_FLOAT_EQ(tables.content.privateSkills->dashSkillData->range, 11.0f);
    EXPECT_FLOAT_EQ(tables.content.privateSkills->spraySkillData->cooldown, sprayBefore) << "absent skill kept";
    EXPECT_EQ(tables.content.heroesBotConfig->MaxLevel, botMaxBefore) << "absent bot tuning kept";
    EXPECT_EQ(tables.botNames, (std::vector<std::string>{"Local"})) << "empty name list kept";
    EXPECT_TRUE(tables.aiCalls.empty());
}

TEST(GSDataConfig, BotTuningNamesAndAIFollowTheirRules) {
    struct Case {
        const char* json;
        std::vector<std::string> names;
        std::vector<std::size_t> aiCalls;
    };
    // Names are split at each underscore and empty pieces are kept, so "a__b" gives three names.
    // AI configs are applied only when there are exactly four; three or five leave the callback
    // unused.
    const Case cases[] = {
        {R"({"botNameArray": "Ann_Bob"})", {"Ann", "Bob"}, {}},
        {R"({"botNameArray": "Solo"})", {"Solo"}, {}},
        {R"({"botNameArray": "a__b"})", {"a", "", "b"}, {}},
        {R"({"aiConfigs": [{}, {}, {}]})", {"Local"}, {}},
        {R"({"aiConfigs": [{}, {}, {}, {}]})", {"Local"}, {4}},
        {R"({"aiConfigs": [{}, {}, {}, {}, {}]})", {"Local"}, {}},
    };
    for (const Case& c : cases) {
        // Built anew per case, because a replaced name list would otherwise carry over.
        Tables tables;
        GSDataConfig config = json::FromJsonText<GSDataConfig>(c.json);
        config.ConvertData(tables.Targets());
        EXPECT_EQ(tables.botNames, c.names) << c.json;
        EXPECT_EQ(tables.aiCalls, c.aiCalls) << c.json;
    }

    Tables tables;
    // The config is a temporary that is gone after this statement, so the values checked next must
    // have been copied into the table.
    json::FromJsonText<GSDataConfig>(R"({"HeroesBotConfig": {"MinLevel": 2, "MaxLevel": 4}})").ConvertData(tables.Targets());
    EXPECT_EQ(tables.content.heroesBotConfig->MinLevel, 2);
    EXPECT_EQ(tables.content.heroesBotConfig->MaxLevel, 4);
}

TEST(GSDataConfig, FailureStopsTheRemainingPartsAndKeepsTheDoneOnes) {
    Tables tables;
    GSDataConfig::Targets targets = tables.Targets();
    int models = 0;
    auto heroes = tables.content.heroesData;
    targets.heroModel = [&, heroes](HeroType type) -> std::shared_ptr<HeroDataModel> {
        // The first lookup succeeds and the second throws, so the failure falls between two
        // heroes, before weapons and names are handled.
        if (++models == 2) throw std::runtime_error("model table broken");
        return heroes->GetHeroData(type);
    };
    GSDataConfig config = json::FromJsonText<GSDataConfig>(R"({
        "HeroesStats": [{"health": 1111, "speed": 1}, {"health": 2222, "speed": 1}],
        "AllCommonSkills": [{"bomb": {"damage": 777}}],
        "botNameArray": "Ann"
    })");
    const int bombBefore = tables.Weapons(HeroType::Tom)->bombSkill->damage;
    LogCapture log;
    config.ConvertData(targets);
    // ConvertData logs the exception and returns normally. Nothing is rolled back: Tom keeps the
    // new health 1111, while the bomb damage and the names stay as they were.
    EXPECT_TRUE(log.Contains("[ex]"));
    EXPECT_EQ(heroes->GetHeroData(HeroType::Tom)->GetHealth(), 1111);
    EXPECT_EQ(tables.Weapons(HeroType::Tom)->bombSkill->damage, bombBefore);
    EXPECT_EQ(tables.botNames, (std::vector<std::string>{"Local"}));
}

}  // namespace kestrel::test
