/*
 * Checks how records declared with KESTREL_RECORD turn into JSON and back, with nested records,
 * vectors and optionals. Members absent from the text keep the defaults of the struct. A value of
 * the wrong type raises a JsonError whose path leads to the member, and a syntax error raises the
 * same type.
 */
#include "platform/base/Json.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

struct Stats {
    int health = 100;
    float speed = 4.5f;
};
KESTREL_RECORD(Stats, health, speed)

struct Hero {
    std::string name = "none";
    Stats stats;
    std::vector<Stats> levels;
    std::optional<int> bonus;
};
KESTREL_RECORD(Hero, name, stats, levels, bonus)

TEST(JsonRecord, AbsentMembersKeepDefaults) {
    Hero h = json::FromJsonText<Hero>(R"({"stats":{"health":7}})");
    EXPECT_EQ(h.name, "none");
    EXPECT_EQ(h.stats.health, 7);
    EXPECT_FLOAT_EQ(h.stats.speed, 4.5f);
    EXPECT_FALSE(h.bonus.has_value());
}

TEST(JsonRecord, RoundTrips) {
    Hero h;
    h.name = "Tom";
    h.levels = {{1, 2.f}, {3, 4.f}};
    h.bonus = 9;
    nlohmann::json j = h;
    Hero back = json::FromJson<Hero>(j);
    EXPECT_EQ(back.name, "Tom");
    ASSERT_EQ(back.levels.size(), 2u);
    EXPECT_EQ(back.levels[1].health, 3);
    EXPECT_EQ(back.bonus, 9);
}

TEST(JsonRecord, WrongTypeNamesTheMemberPath) {
    struct Case {
        const char* text;
        const char* path;
    };
    // Numbers must fit the member: 3000000000 is above the largest 32-bit int and 1.5 is no
    // integer, so both fail at stats.health. List items are counted from 0, and an error at the
    // root has an empty path.
    for (const Case& c : {Case{R"({"name":5})", "name"}, Case{R"({"stats":{"health":"x"}})", "stats.health"},
                          Case{R"({"levels":[{},{"speed":true}]})", "levels[1].speed"},
                          Case{R"({"levels":{}})", "levels"},
                          Case{R"({"stats":{"health":3000000000}})", "stats.health"},
                          Case{R"({"stats":{"health":1.5}})", "stats.health"}, Case{R"([1])", ""}}) {
        try {
            json::FromJsonText<Hero>(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const json::JsonError& e) {
            EXPECT_EQ(e.path(), c.path) << c.text << " -> " << e.what();
        }
    }
}

TEST(JsonRecord, SyntaxErrorIsAJsonError) {
    EXPECT_THROW(json::Parse("{\"a\":"), json::JsonError);
}

}  // namespace
}  // namespace kestrel::test
