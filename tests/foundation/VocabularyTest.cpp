/*
 * Pins the numbers, spellings, storage widths and fixed strings of the shared vocabulary, so that
 * renaming or renumbering a member fails a test. Shape condenses the EnumInfo table of one enum
 * into an EnumShape, and the first test compares those with expected rows. The other tests look at
 * single members, values outside the tables, the JSON form, the hero-to-template arithmetic,
 * string constants and Vector2D. Spellings are compared exactly as they stand, irregular ones
 * included.
 */
#include "foundation/ADDRESSFAM.h"
#include "foundation/AudioType.h"
#include "foundation/BlendTreeName.h"
#include "foundation/BoxType.h"
#include "foundation/CharacterAttributeType.h"
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "foundation/Constant.h"
#include "foundation/DirectEnter.h"
#include "foundation/EventConstants.h"
#include "foundation/GameMode.h"
#include "foundation/HeroTemplates.h"
#include "foundation/HeroType.h"
#include "foundation/IapProductId.h"
#include "foundation/ImageType.h"
#include "foundation/ItemType.h"
#include "foundation/LayerNames.h"
#include "foundation/PlayerProp.h"
#include "foundation/PrivateSkillType.h"
#include "foundation/ProgressionRewardType.h"
#include "foundation/RoomProp.h"
#include "foundation/SpawnMode.h"
#include "foundation/SpawnShape.h"
#include "foundation/StatDetailType.h"
#include "foundation/StatParam.h"
#include "foundation/StatType.h"
#include "foundation/TagContant.h"
#include "foundation/TemplateType.h"
#include "foundation/TutorialContant.h"
#include "foundation/UIRangeType.h"
#include "foundation/Vector2D.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace kestrel::test {
namespace {

// Carries no template parameter, so the summaries of different enum types fit in one vector of
// rows.
struct EnumShape {
    std::string name;
    std::size_t bytes;
    bool isSigned;
    // Counts table entries, which says nothing about the highest value when the numbering has
    // gaps.
    std::size_t memberCount;
    // Taken from the first and last table entries, so these depend on table order and are not
    // computed as minimum and maximum. The wide type holds the values of each underlying type used
    // here.
    long long first;
    long long last;
    std::string lastName;
    // Every member's name parses back to it and its value maps back to it.
    bool roundTrips;
    // Values and names are each unique.
    bool unique;
};

// Width and signedness come from the enum's underlying type and the rest from its EnumInfo table.
// The table must not be empty, because front() and back() are read without a check.
template <class E>
EnumShape Shape() {
    using U = std::underlying_type_t<E>;
    const auto& members = EnumInfo<E>::members;
    bool roundTrips = true;
    std::set<long long> values;
    std::set<std::string_view> names;
    for (const auto& [value, name] : members) {
        // Carrying the previous result through && means one failing member keeps the flag false to
        // the end. A lookup that finds nothing yields an empty optional, which compares unequal to
        // the value, so it counts as a failure without being dereferenced.
        roundTrips = roundTrips && TryParse<E>(name) == value && FromValue<E>(ToUnderlying(value)) == value &&
                     ToString(value) == name;
        // Sets drop duplicates, so a repeated value or name leaves its set smaller than the table,
        // and the size comparison in the return statement then reports it.
        values.insert(static_cast<long long>(ToUnderlying(value)));
        names.insert(name);
    }
    return {std::string(EnumInfo<E>::typeName),
            sizeof(U),
            std::is_signed_v<U>,
            members.size(),
            static_cast<long long>(ToUnderlying(members.front().first)),
            static_cast<long long>(ToUnderlying(members.back().first)),
            std::string(members.back().second),
            roundTrips,
            values.size() == members.size() && names.size() == members.size()};
}

TEST(Vocabulary, EnumerationsHaveTheirWidthsValuesAndNames) {
    struct Row {
        EnumShape actual;
        std::size_t bytes;
        bool isSigned;
        std::size_t count;
        long long first, last;
        const char* lastName;
    };
    // Each row gives the shape, then width in bytes, signedness, member count, first and last
    // value and last name. HeroType has 9 members from 0 to 8 and so no gaps, while AudioType has
    // 21 members but ends at 112. ImageType reaches 303, which one byte cannot hold. BoxType and
    // ProgressionRewardType start at 1, leaving 0 without a member.
    const std::vector<Row> rows = {
        {Shape<HeroType>(), 1, false, 9, 0, 8, "Chihiron"},
        {Shape<ItemType>(), 1, false, 6, 0, 5, "mischief"},
        {Shape<CommonSkillType>(), 1, false, 4, 0, 3, "shortgun"},
        {Shape<CommonSkillLevel>(), 1, false, 4, 0, 3, "gold"},
        {Shape<PrivateSkillType>(), 1, false, 9, 0, 8, "Healing"},
        {Shape<UIRangeType>(), 1, false, 4, 0, 3, "angle"},
        {Shape<StatType>(), 4, true, 21, 0, 20, "Skill_Chihiron"},
        {Shape<CharacterAttributeType>(), 4, true, 19, 0, 18, "Weapon_Shortgun"},
        {Shape<StatDetailType>(), 4, true, 8, 0, 7, "Shortgun"},
        {Shape<GameMode>(), 4, true, 5, 0, 4, "BATTLE_OFFLINE"},
        {Shape<BoxType>(), 4, true, 6, 1, 6, "Legendary"},
        {Shape<ProgressionRewardType>(), 4, true, 9, 1, 9, "BoxLegendary"},
        {Shape<IapProductId>(), 4, true, 5, 0, 4, "gem_2600"},
        {Shape<AudioType>(), 1, false, 21, 0, 112, "healing"},
        {Shape<ImageType>(), 2, true, 21, 0, 303, "gold_SG_skill"},
        {Shape<TemplateType>(), 4, true, 37, 0, 3002, "Mischief_CardboardBox"},
        {Shape<SpawnMode>(), 4, true, 2, 0, 1, "RandomPoint"},
        {Shape<DirectEnter>(), 4, true, 5, 0, 4, "opposite_z"},
        {Shape<SpawnShape>(), 4, true, 3, 0, 2, "Box"},
        {Shape<BlendTreeName>(), 4, true, 4, 0, 3, "BT_Attack_ShortGun"},
        {Shape<ADDRESSFAM>(), 4, true, 2, 0, 1, "IPv6"},
    };
    for (const Row& row : rows) {
        // All rows fail on the same source lines, so the trace adds the enum's name to tell them
        // apart.
        SCOPED_TRACE(row.actual.name);
        EXPECT_EQ(row.actual.bytes, row.bytes);
        EXPECT_EQ(row.actual.isSigned, row.isSigned);
        EXPECT_EQ(row.actual.memberCount, row.count);
        EXPECT_EQ(row.actual.first, row.first);
        EXPECT_EQ(row.actual.last, row.last);
        // Compares text and not pointers, because one side is a std::string.
        EXPECT_EQ(row.actual.lastName, row.lastName);
        EXPECT_TRUE(row.actual.roundTrips);
        EXPECT_TRUE(row.actual.unique);
    }
}

TEST(Vocabulary, IrregularNamesAndGapsAreKept) {
    struct Row {
        std::string actual;
        long long value;
        const char* name;
        long long expectedValue;
    };
    // Picks members whose spelling or number is easy to "tidy" by mistake. The names also serve as
    // JSON text and the numbers as raw values, so changing either breaks data that already uses
    // them.
    const std::vector<Row> rows = {
        {ToString(ItemType::boom), ToUnderlying(ItemType::boom), "boom", 1},
        {ToString(ItemType::longGun), ToUnderlying(ItemType::longGun), "longGun", 2},
        {ToString(ItemType::shortgun), ToUnderlying(ItemType::shortgun), "shortgun", 3},
        {ToString(CommonSkillType::bomb), ToUnderlying(CommonSkillType::bomb), "bomb", 1},
        {ToString(GameMode::HERO_TRAINNING), ToUnderlying(GameMode::HERO_TRAINNING), "HERO_TRAINNING", 1},
        {ToString(ProgressionRewardType::BoxSliver), ToUnderlying(ProgressionRewardType::BoxSliver),
         "BoxSliver", 6},
        {ToString(AudioType::open_box_drop), ToUnderlying(AudioType::open_box_drop), "open_box_drop", 10},
        {ToString(AudioType::open_box_sumary), ToUnderlying(AudioType::open_box_sumary), "open_box_sumary",
         17},
        {ToString(AudioType::bomb_explosion), ToUnderlying(AudioType::bomb_explosion), "bomb_explosion", 101},
        {ToString(ImageType::ui_health_bg), ToUnderlying(ImageType::ui_health_bg), "ui_health_bg", 10},
        {ToString(ImageType::none_LG_skill), ToUnderlying(ImageType::none_LG_skill), "none_LG_skill", 200},
        {ToString(TemplateType::affect_co_co_item), ToUnderlying(TemplateType::affect_co_co_item),
         "affect_co_co_item", 205},
        {ToString(TemplateType::Mischief), ToUnderlying(TemplateType::Mischief), "Mischief", 3000},
        {ToString(StatType::Spread_Angle), ToUnderlying(StatType::Spread_Angle), "Spread_Angle", 11},
        {ToString(StatDetailType::Skill), ToUnderlying(StatDetailType::Skill), "Skill", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.actual, row.name);
        EXPECT_EQ(row.value, row.expectedValue) << row.name;
    }
    // Weapons on the map and weapon skills share their numbers.
    for (int v = 1; v <= 3; ++v) {
        // Dereferencing needs both lookups to succeed. They do for 1 to 3, since ItemType covers 0
        // to 5 and CommonSkillType 0 to 3.
        EXPECT_EQ(ToUnderlying(*FromValue<ItemType>(v)), ToUnderlying(*FromValue<CommonSkillType>(v)));
    }
}

TEST(Vocabulary, ValuesOutsideTheListsAreNotMembers) {
    // Bytes from the wire may hold anything; they print as numbers and parse to nothing.
    EXPECT_FALSE(IsDefined(static_cast<HeroType>(9)));
    // The enum is stored in one unsigned byte, and the expected text is the decimal "200", not the
    // character with that code.
    EXPECT_EQ(ToString(static_cast<HeroType>(200)), "200");
    EXPECT_FALSE(FromValue<ItemType>(6).has_value());
    EXPECT_FALSE(FromValue<BoxType>(0).has_value());  // boxes start at 1
    // 18 lies between the members 17 and 101 but belongs to none, so comparing with the lowest and
    // highest value would not be enough.
    EXPECT_FALSE(FromValue<AudioType>(18).has_value());
    EXPECT_FALSE(FromValue<ImageType>(4).has_value());
    // This exceeds the enum's 16 bits. The lookup has to refuse it and not match on the wrapped
    // value, which would be 100000 - 131072 = -31072.
    EXPECT_FALSE(FromValue<ImageType>(100000).has_value());
    // ImageType is signed, so -1 keeps its sign and does not print as 65535.
    EXPECT_EQ(ToString(static_cast<ImageType>(-1)), "-1");
    // Names are exact.
    EXPECT_FALSE(TryParse<ItemType>("longgun").has_value());
    // Case counts as well: the member is spelled boom.
    EXPECT_FALSE(TryParse<ItemType>("Boom").has_value());
    EXPECT_FALSE(TryParse<HeroType>("").has_value());
}

TEST(Vocabulary, EnumsReadAndWriteJsonByName) {
    EXPECT_EQ(nlohmann::json(ItemType::longGun), "longGun");
    EXPECT_EQ(nlohmann::json(static_cast<HeroType>(42)), 42);  // not a member: kept as its number
    // Reading accepts names and numbers mixed in one array, so 8 gives the member Chihiron.
    EXPECT_EQ(json::FromJsonText<std::vector<HeroType>>(R"(["Tom", 8, "Jubas"])"),
              (std::vector<HeroType>{HeroType::Tom, HeroType::Chihiron, HeroType::Jubas}));

    struct Bad {
        const char* text;
        const char* detail;
    };
    // Each text fails on its first element, hence the path [0] for all of them. Writing is more
    // lenient than reading: an undefined value is written as its number, but a number without a
    // member, such as 9, is refused on the way in. A boolean is not taken as 0 or 1.
    for (const Bad& bad :
         {Bad{R"(["Tomm"])", "unknown HeroType \"Tomm\""}, Bad{"[9]", "unknown HeroType value 9"},
          Bad{"[true]", "HeroType must be a member name, but is boolean"}}) {
        try {
            json::FromJsonText<std::vector<HeroType>>(bad.text);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed because
            // the checks sit in the handler.
            ADD_FAILURE() << bad.text;
        } catch (const json::JsonError& e) {
            EXPECT_EQ(e.path(), "[0]") << bad.text;
            EXPECT_EQ(e.detail(), bad.detail);
        }
    }
}

TEST(Vocabulary, HeroTemplateRulesHoldAtTheEnds) {
    struct Row {
        HeroType hero;
        int battle, model;
    };
    // The template is a fixed offset plus the hero's number: Chihiron is 8, so 1000 + 8 = 1008 for
    // battle and 2000 + 8 = 2008 for the model. Renumbering HeroType therefore also means
    // renumbering TemplateType.
    for (const Row& row : {Row{HeroType::None, 1000, 2000}, Row{HeroType::Tom, 1001, 2001},
                           Row{HeroType::Chihiron, 1008, 2008}}) {
        EXPECT_EQ(ToUnderlying(HeroBattleTemplate(row.hero)), row.battle);
        EXPECT_EQ(ToUnderlying(HeroModelTemplate(row.hero)), row.model);
    }
    // Every hero's templates are members named after it; None's are in no table.
    for (const auto& [hero, name] : EnumInfo<HeroType>::members) {
        if (hero == HeroType::None) {
            // The arithmetic still yields 1000 and 2000 for None without an error, so a caller has
            // to use IsDefined to tell that no template stands behind the value.
            EXPECT_FALSE(IsDefined(HeroBattleTemplate(hero)));
            EXPECT_FALSE(IsDefined(HeroModelTemplate(hero)));
            continue;
        }
        EXPECT_EQ(ToString(HeroBattleTemplate(hero)), name);
        // Tom, for example, gives "Tom" for 1001 and "UI_Tom" for 2001.
        EXPECT_EQ(ToString(HeroModelTemplate(hero)), "UI_" + std::string(name));
    }
}

TEST(Vocabulary, FixedStrings) {
    // Both columns become std::string, so the comparison is by content. An identifier does not
    // always match its text: PREF_TUTORIAL_STEP holds "PREF_STEP", and the StatParam strings mix
    // "Cooldown" with "RADIUS". The literals are repeated here on purpose, since comparing a
    // constant with itself would prove nothing.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {Constant::SCENE_LOADING, "LoadingScene"},
        {Constant::SCENE_MENU, "MenuScene"},
        {Constant::SCENE_MENU_TUTORIAL, "MenuSceneTutorial"},
        {Constant::SCENE_GAME, "GameScene"},
        {Constant::SCENE_GAME_TUTORIAL, "GameSceneTutorial"},
        {Constant::SCENE_EMPTY, "EmptyScene"},
        {Constant::PATH_RANGE_UI_TEMPLATE, "Player/UIRange"},
        {TagContant::PLAYER, "Player"},
        {TagContant::ITEM_ON_MAP, "ItemOnMap"},
        {TagContant::STATIC_OBJECT, "StaticObject"},
        {TagContant::DEAL_DAMAGE, "DealDamage"},
        {TagContant::GRASS, "Grass"},
        {LayerNames::STATIC_OBJECT, "StaticObject"},
        {LayerNames::HOUSE, "House"},
        {LayerNames::PLAYER, "Player"},
        {LayerNames::ITEM_ON_MAP, "ItemOnMap"},
        {PlayerProp::HeroType, "HeroType"},
        {PlayerProp::HeroLevel, "HeroLevel"},
        {PlayerProp::DisplayName, "DisplayName"},
        {RoomProp::C0, "C0"},
        {RoomProp::MasterIP, "MasterIP"},
        {TutorialContant::PREF_TUTORIAL_STEP, "PREF_STEP"},
        {TutorialContant::PREF_HERO_TUTORIAL, "PREF_HERO"},
        {TutorialContant::PREF_DISPLAY_NAME, "PREF_DISPLAY_NAME"},
        {StatParam::COOLDOWN, "Cooldown"},
        {StatParam::SPREAD_ANGLE, "SPREAD ANGLE"},
        {StatParam::RADIUS, "RADIUS"},
        {StatParam::HEALTH, "Health"},
        {StatParam::SHORTGUN, "SHORTGUN"},
        {EventConstants::CLICK_SHORTGUN_BUTTON, "CLICK_SHORTGUN_BUTTON"},
        {EventConstants::OPEN_BOX_WITH_TIMES, "OPEN_BOX_WITH_TIMES"},
        {EventConstants::STEP_INDEX, "STEP_INDEX"},
    };
    for (const auto& [actual, expected] : rows) EXPECT_EQ(actual, expected);

    // The listed steps run without a gap from 5 to 11, with PASS_TUTORIAL_STEP apart at 3.
    const std::vector<std::pair<int, int>> steps = {
        {TutorialContant::PASS_TUTORIAL_STEP, 3},     {TutorialContant::STEP_OPEN_BOX, 5},
        {TutorialContant::STEP_GET_LEAGUE_REWARD, 6}, {TutorialContant::STEP_GET_MASTERY_REWARD, 7},
        {TutorialContant::STEP_UPGRADE_HERO, 8},      {TutorialContant::STEP_UPGRADE_HERO_BACK, 9},
        {TutorialContant::STEP_BATTLE_2, 10},         {TutorialContant::STEP_END, 11}};
    for (const auto& [actual, expected] : steps) EXPECT_EQ(actual, expected);
}

TEST(Vocabulary, Vector2DIsTwoSigned16BitIntegers) {
    // Checked at compile time: two 16-bit fields and no padding, so any added field or wider type
    // stops the build.
    static_assert(sizeof(Vector2D) == 4);
    static_assert(std::is_same_v<decltype(Vector2D::x), std::int16_t>);
    // Both ends of the 16-bit range must be read exactly.
    Vector2D p = json::FromJsonText<Vector2D>(R"({"x": -32768, "y": 32767})");
    EXPECT_EQ(p, (Vector2D{-32768, 32767}));
    // 40000 is above 32767 and must be rejected. A silent conversion would turn it into 40000 -
    // 65536 = -25536.
    EXPECT_THROW(json::FromJsonText<Vector2D>(R"({"x": 40000})"), json::JsonError);
}

}  // namespace
}  // namespace kestrel::test
