/*
 * Checks the image lookups on a small handmade table. Rows are filled in as lists, InitDic has to
 * run before images can be found, and the getters then answer by type, weapon level, hero or side.
 * A missing image gives an empty result and an error in the log, not an exception.
 */
#include "foundation/ImageConfigs.h"

#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrel::test {
namespace {

// Repeats common_ui_button, the player's ui_fill_health and Copo under different keys, so a test
// can tell which row won. gold_ui_button and Tom are left out on purpose for the tests of missing
// images.
ImageConfigs Sample() {
    ImageConfigs images;
    images.configs = {{ImageType::common_ui_button, {"frame/common"}},
                      {ImageType::silver_ui_button, {"frame/silver"}},
                      {ImageType::common_ui_button, {"frame/common-late"}},
                      {ImageType::gold_bomb_skill, {"skill/bomb-gold"}}};
    images.playerHealthImages = {{ImageType::ui_fill_health, {"me/fill"}}, {ImageType::ui_fill_health, {"me/fill-2"}}};
    images.enemyHealthImages = {{ImageType::ui_fill_health, {"them/fill"}}, {ImageType::ui_line_health, {"them/line"}}};
    images.flagsImage = {{"flag/a"}, {"flag/b"}, {"flag/c"}};
    images.heroImages = {{HeroType::Copo, {"hero/copo"}}, {HeroType::Copo, {"hero/copo-late"}}};
    // Comes last, since it works from the rows filled in above.
    images.InitDic();
    return images;
}

TEST(ImageConfigs, TheFirstRowOfATypeWins) {
    ImageConfigs images = Sample();
    EXPECT_EQ(images.GetImage(ImageType::common_ui_button).key, "frame/common");
    EXPECT_EQ(images.GetHeroImage(HeroType::Copo).key, "hero/copo");
    auto mine = images.GetHealthImages(true);
    auto theirs = images.GetHealthImages(false);
    // Both player rows have the type ui_fill_health, so they collapse into one entry; the two
    // enemy rows differ and stay two.
    EXPECT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[ImageType::ui_fill_health].key, "me/fill");
    EXPECT_EQ(theirs.size(), 2u);
    EXPECT_EQ(theirs[ImageType::ui_fill_health].key, "them/fill");
}

TEST(ImageConfigs, ButtonFramesFollowTheWeaponLevel) {
    ImageConfigs images = Sample();
    EXPECT_EQ(images.GetUIButtonSkill(CommonSkillLevel::common).key, "frame/common");
    EXPECT_EQ(images.GetUIButtonSkill(CommonSkillLevel::silver).key, "frame/silver");
    LogCapture log;
    // The gold level asks for gold_ui_button, which the sample lacks, and the log names that type.
    EXPECT_FALSE(images.GetUIButtonSkill(CommonSkillLevel::gold));
    EXPECT_EQ(log.Count(LogLevel::Error, "Dic Image is missing :gold_ui_button"), 1u);
}

TEST(ImageConfigs, MissingImagesAreLoggedAndGiveNothing) {
    ImageConfigs images = Sample();
    LogCapture log;
    EXPECT_FALSE(images.GetImage(ImageType::none_SG_skill));
    // A value without a name in the enum is logged as its number: 7 here, and 12 for the hero
    // below.
    EXPECT_FALSE(images.GetImage(static_cast<ImageType>(7)));
    EXPECT_FALSE(images.GetHeroImage(HeroType::Tom));
    EXPECT_FALSE(images.GetHeroImage(static_cast<HeroType>(12)));
    EXPECT_EQ(log.Count(LogLevel::Error, "Dic Image is missing :none_SG_skill"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Dic Image is missing :7"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing sprite of hero :Tom"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing sprite of hero :12"), 1u);

    // Before InitDic nothing is found.
    ImageConfigs raw;
    raw.configs = {{ImageType::gold_ui_button, {"x"}}};
    EXPECT_FALSE(raw.GetImage(ImageType::gold_ui_button));
}

TEST(ImageConfigs, RandomFlagsComeFromTheList) {
    Random rng(4);
    ImageConfigs images = Sample();
    std::set<std::string> seen;
    // With even draws, the chance that a given flag is missing after 200 picks from three is
    // (2/3)^200, about 10^-35.
    for (int i = 0; i < 200; ++i) seen.insert(images.GetRandFlag(rng).key);
    EXPECT_EQ(seen, (std::set<std::string>{"flag/a", "flag/b", "flag/c"}));
    // An empty list gives an empty image.
    EXPECT_FALSE(ImageConfigs{}.GetRandFlag(rng));
}

}  // namespace
}  // namespace kestrel::test
