/*
 * Loads the hero, weapon, skill and upgrade tables from the real content folder and checks that
 * they fit together, so a change to that content can fail these tests as well as a change to the
 * code. One test wakes a data manager on the loaded tables to see it rebuild their lookups. The
 * failure tests work on a temporary copy of the folder, damage one thing in it, and expect the
 * load to throw an error naming the file and, for a bad value, the field.
 */
#include "data/HeroContent.h"
#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"
#include "foundation/GameDataMgr.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <unistd.h>

namespace kestrel::test {
namespace {

std::filesystem::path RealContent() { return ContentFiles::ResolveDir(); }

TEST(HeroContent, RealTablesLoadAndEveryHeroGetsItsWeaponsAndSkill) {
    HeroContent content = LoadHeroContent(RealContent());
    ASSERT_EQ(content.heroesData->dicHeroes.size(), 8u);
    EXPECT_EQ(content.heroesUpgrade->GetHeroUpradeData(2).CoinRequired, 20);
    EXPECT_TRUE(content.heroesUpgrade->GetHeroUpradeData(11).IsMaxLevel());
    for (const auto& [type, model] : content.heroesData->dicHeroes) {
        SCOPED_TRACE(ToString(type));
        EXPECT_TRUE(model->HasLocalData());
        EXPECT_FALSE(model->hasData);
        ASSERT_TRUE(model->statsOfHero);
        EXPECT_EQ(model->statsOfHero, content.heroesStats->dicStats.at(type));  // shared, not copied
        // The loaded stats object is shared with the stats table, so the model is given a clone as
        // its own set.
        model->SetGsStatsConfig(model->statsOfHero->Clone());
        EXPECT_EQ(model->dicCommonSkills->size(), 3u);
        EXPECT_EQ(model->dicNextCommonSkills->size(), 3u);
        // Relies on a hero and its private skill having the same number in their two enums.
        // Renumbering one enum alone makes at() throw here or finds the wrong skill.
        auto skill = model->dicPrivateSkills->at(static_cast<PrivateSkillType>(static_cast<int>(type)));
        EXPECT_EQ(static_cast<int>(skill->skillType), static_cast<int>(type));
        EXPECT_GT(model->GetNextDamage(), model->GetDamage());
    }
    auto tom = content.commonSkills->GetCommonSkillData(HeroType::Tom);
    EXPECT_EQ(tom->ShortSkillGun()->bulletNumber, 5);
    EXPECT_EQ(tom->BombSkill()->GetSpriteIcon(3).key, "skills/bomb_gold");
}

// Weapons are picked up from the ground, so a hero's strength at one level is its health
// and its skill; keep every hero within a band of the others.
TEST(HeroContent, RealHeroesAreWithinABandOfEachOther) {
    HeroContent content = LoadHeroContent(RealContent());
    std::vector<double> health, weaponDamage;
    for (const auto& s : content.heroesStats->heroesStats) health.push_back(s->health);
    for (const auto& c : content.commonSkills->allCommonSkillConfigs) {
        // Adds up one hit of each weapon at its maximum. The shotgun's figure is per pellet, so it
        // is multiplied by the pellet count to stand for a full salvo.
        weaponDamage.push_back(c->BombSkill()->GetMaxDamage() + c->LongGunSkill()->GetMaxDamage() +
                               c->ShortSkillGun()->GetMaxDamage() * c->ShortSkillGun()->bulletNumber);
    }
    for (const auto* figures : {&health, &weaponDamage}) {
        // The mean includes the hero being judged. With a mean of 1000, each figure must lie
        // strictly between 800 and 1200.
        double mean = std::accumulate(figures->begin(), figures->end(), 0.0) / static_cast<double>(figures->size());
        for (double f : *figures) {
            EXPECT_GT(f, mean * 0.8);
            EXPECT_LT(f, mean * 1.2);
        }
    }
}

TEST(HeroContent, DataManagerBuildsTheLookupsOfTheSlottedTables) {
    HeroContent content = LoadHeroContent(RealContent());
    // The load has already filled these lookups. Emptying them leaves only the plain lists, so the
    // sizes checked below can come only from the manager.
    content.heroesData->dicHeroes.clear();
    content.heroesStats->dicStats.clear();
    content.privateSkills->dicSkillsData.clear();
    World world;
    GameObject& object = world.CreateObject("data");
    // Switched off before the component is added, because the manager initiates itself on waking
    // and would otherwise do so with empty slots.
    object.SetActive(false);
    GameDataMgr& manager = object.AddComponent<GameDataMgr>();
    content.FillSlots(manager);
    object.SetActive(true);  // wakes the manager: Initiate
    EXPECT_EQ(content.heroesData->dicHeroes.size(), 8u);
    EXPECT_EQ(content.heroesStats->dicStats.size(), 8u);
    EXPECT_EQ(content.privateSkills->dicSkillsData.size(), 8u);
    // Compares addresses: the manager must hold the very same table, not an equal copy.
    EXPECT_EQ(manager.commonSkills.get(), content.commonSkills.get());
    EXPECT_EQ(manager.HeroesBotConfig->MaxLevel, content.heroesBotConfig->MaxLevel);

    auto tom = content.heroesData->GetHeroData(HeroType::Tom);
    tom->gsData->heroLevel = 4;
    // Initiating again must discard the level set above and put the hero back to level 1.
    manager.InitiateData();
    EXPECT_EQ(tom->Level(), 1);
}

TEST(HeroContent, HeadlessCheckReportsEveryTable) {
    std::ostringstream out, err;
    EXPECT_EQ(ContentCheck::Run(HeroContent::Tables(), RealContent(), out, err), 0) << err.str();
    // Searched for as a part of the output, since the report holds a line for each of several
    // tables.
    EXPECT_NE(out.str().find("heroes.json: ok (8 heroes, 8 complete, 20 stat sprites)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("weapons.json: ok (weapons of 8 heroes)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("hero_upgrades.json: ok (9 upgrade levels)"), std::string::npos) << out.str();
}

// A copy of the real content with one change, in a folder of its own.
class BrokenContent {
public:
    // The process id keeps test programs running side by side out of each other's folder. Within
    // one process the path is always the same, so only one instance may exist at a time. Whatever
    // an earlier run left there is removed first.
    BrokenContent() : dir_(std::filesystem::temp_directory_path() / ("kestrel-hero-content-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "server");
        for (const char* file : {"heroes.json", "weapons.json", "skills.json", "hero_upgrades.json"}) {
            std::filesystem::copy_file(RealContent() / file, dir_ / file);
        }
    }
    ~BrokenContent() { std::filesystem::remove_all(dir_); }

    void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json doc = ContentFiles::ReadJson(dir_, file);
        edit(doc);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any load reads the file.
        std::ofstream(dir_ / file) << doc.dump(2);
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// Each case makes one change and expects the error to point at it. The change is given as a JSON
// pointer, but the error writes indexes in brackets: /heroesStats/3/health becomes
// heroesStats[3].health. A removed hero is reported on the whole list, as no entry is left to
// name.
TEST(HeroContent, ABrokenTableNamesTheFileAndTheField) {
    using J = nlohmann::json;
    struct Case {
        const char* file;
        const char* pointer;  // JSON pointer of the change
        J value;              // null removes the member
        const char* field;
        const char* detail;   // part of the message
    };
    const Case cases[] = {
        {"weapons.json", "/allCommonSkillConfigs/2/shortSkillGun/bulletNumber", "five",
         "allCommonSkillConfigs[2].shortSkillGun.bulletNumber", "type must be number"},
        {"weapons.json", "/allCommonSkillConfigs/0/bombSkill/damageIncreaseByLevel", J::array({100}),
         "allCommonSkillConfigs[0].bombSkill.damageIncreaseByLevel", "2 bonuses"},
        {"weapons.json", "/allCommonSkillConfigs/1/bombSkill/skillType", "longGun",
         "allCommonSkillConfigs[1].bombSkill.skillType", "must be bomb"},
        {"weapons.json", "/allCommonSkillConfigs/3/longGunSkill/rnage", 9, "allCommonSkillConfigs[3].longGunSkill.rnage",
         "unknown member"},
        {"weapons.json", "/allCommonSkillConfigs/7/heroType", "Tom", "allCommonSkillConfigs[7].heroType", "twice"},
        {"heroes.json", "/heroesStats/3/health", 0, "heroesStats[3].health", "above 0"},
        {"heroes.json", "/heroesData/1/heroType", "Tomm", "heroesData[1].heroType", "unknown HeroType"},
        {"heroes.json", "/heroesStats/6", J(), "heroesStats", "hero Poker is missing"},
        {"heroes.json", "/heroesBotConfig/MaxPercentHP", 2, "heroesBotConfig.MaxPercentHP", "fraction"},
        {"skills.json", "/spraySkillData/cooldown", -1, "spraySkillData.cooldown", "above 0"},
        {"skills.json", "/healSkillData", J(), "healSkillData", "missing value"},
        {"skills.json", "/dashSkillData/skillType", "Bull", "dashSkillData.skillType", "must be Dash"},
        {"hero_upgrades.json", "/heroUpradeDataByLevel/1/Level", 2, "heroUpradeDataByLevel[1].Level",
         "appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.pointer);
        // Made anew for each case and deleted at the end of the pass, so no change carries over
        // into the next one.
        BrokenContent broken;
        broken.Edit(c.file, [&](J& doc) {
            J::json_pointer at(c.pointer);
            if (c.value.is_null()) {
                J& parent = doc[at.parent_pointer()];
                // An array erases by number and an object by key, so the last part of the pointer
                // has to be converted for an array.
                if (parent.is_array()) parent.erase(std::stoul(at.back()));
                else parent.erase(at.back());
            } else {
                // Assigning through the pointer also creates a member that was not there, which is
                // how the misspelt "rnage" gets in.
                doc[at] = c.value;
            }
        });
        try {
            LoadHeroContent(broken.dir());
            // Reached only if the load accepted the broken table.
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.what();
        }
    }
}

TEST(HeroContent, AMissingFileIsNamed) {
    BrokenContent broken;
    // Removed after the copy was made, so the other three files are intact and only this one can
    // be the cause.
    std::filesystem::remove(broken.dir() / "skills.json");
    try {
        LoadHeroContent(broken.dir());
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "skills.json");
        EXPECT_NE(std::string(e.what()).find("cannot open"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kestrel::test
