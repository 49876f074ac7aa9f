/*
 * Checks that the default content directory loads and that a single wrong value in it is reported
 * with its file and field path. For each broken case a full copy of the directory is made, one
 * JSON file in it is edited and rewritten, and the loader is run on the copy, so the real content
 * is never changed.
 */
#include "data/ContentLoader.h"
#include "server/backend/GameContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kestrel::test {
namespace {
using namespace backend;
namespace fs = std::filesystem;

// A copy of the content directory with one file replaced by a broken edit.
class BrokenContent {
public:
    BrokenContent(const std::string& file, const std::function<void(nlohmann::json&)>& edit) {
        // The seed and a counter keep names apart; a repeated seed can still yield an old name, so
        // leftovers are removed before copying.
        dir_ = fs::temp_directory_path() / ("kestrel-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::copy(ContentLoader::DefaultDir(), dir_, fs::copy_options::recursive);
        nlohmann::json j = ContentLoader(dir_).ReadJson(file);
        edit(j);
        // The stream is a temporary and closes at the end of the statement, so the whole file is
        // written out before the directory is loaded.
        std::ofstream(dir_ / file) << j.dump();
    }
    ~BrokenContent() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

private:
    static inline int counter_ = 0;
    fs::path dir_;
};

TEST(GameContent, TheShippedContentLoads) {
    GameContent c = GameContent::Load(ContentLoader::DefaultDir());
    EXPECT_EQ(c.boxes.boxDataArray.size(), 6u);
    for (int h = 1; h <= GameContent::kHeroCount; ++h) EXPECT_NE(c.mastery.GetCheckPoints(h), nullptr);
}

TEST(GameContent, ErrorsNameTheFileAndTheField) {
    struct Case {
        const char* file;
        std::function<void(nlohmann::json&)> edit;
        const char* expected;
    };
    const Case cases[] = {
        {"boxes.json", [](nlohmann::json& j) { j["boxDataArray"][1]["timeToOpen"] = "soon"; }, "boxes.json: boxDataArray[1].timeToOpen"},
        {"boxes.json", [](nlohmann::json& j) { j["boxDataArray"][2]["boxId"] = 7; }, "boxes.json: boxDataArray[2].boxId"},
        {"leagues.json", [](nlohmann::json& j) { j["checkPoints"][3]["trophiesRequire"] = 0; }, "leagues.json: checkPoints[3].trophiesRequire"},
        {"shop.json", [](nlohmann::json& j) { j["data"]["crates"][0]["boxId"] = 42; }, "shop.json: data.crates[0].boxId"},
        {"server/battle.json", [](nlohmann::json& j) { j["boxDrops"][0]["chances"][0]["boxId"] = 99; }, "server/battle.json: boxDrops[0].chances[0].boxId"},
        {"server/statconfig.json", [](nlohmann::json& j) { j["config"]["HeroesStats"] = 3; }, "server/statconfig.json: config.HeroesStats"},
    };
    for (const Case& c : cases) {
        BrokenContent broken(c.file, c.edit);
        try {
            GameContent::Load(broken.dir());
            // Reached only when Load accepts the broken file. It does not stop the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error for " << c.expected;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kestrel::test
