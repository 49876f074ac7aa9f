/*
 * Exercises loading of the JSON content tables, with both the real ones and damaged ones. The two
 * error tests read a good document once, copy it for each case, break one value and expect a
 * ContentError that names the file, the field and the reason. The check test runs the whole-folder
 * check on a scratch folder and reads its result and two output streams. Because the broken
 * documents derive from the real tables, those tables have to load and keep the entries that the
 * edits address by index.
 */
#include "foundation/ContentCheck.h"
#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"
#include "foundation/ImageConfigs.h"
#include "foundation/KestrelConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// Passes no flag, so KESTREL_CONTENT_DIR, when it names a folder, decides which tables are tested;
// otherwise it is the content folder of the source tree.
fs::path RealContent() { return ContentFiles::ResolveDir(); }

nlohmann::json ReadReal(const char* file) { return ContentFiles::ReadJson(RealContent(), file); }

// A scratch content folder removed with the test.
class ScratchDir {
public:
    // The folder name joins the running test's name and this object's address, so two live
    // instances in one process do not collide. current_test_info() is null outside a running test,
    // so build this inside a test body.
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / (std::string("kestrel-content-") + info->name() + "-" +
                                             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path_);
    }
    ~ScratchDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the next statement reads the file.
    void Write(const std::string& file, const std::string& text) const { std::ofstream(path_ / file) << text; }

private:
    fs::path path_;
};

TEST(Content, TheShippedTablesLoadAndValidate) {
    KestrelConfig config = KestrelConfig::Load(RealContent());
    EXPECT_FALSE(config.VERSION.empty());
    // The settings check allows 0..3, as its message in the test below says; the shipped value
    // must also be at least 1.
    EXPECT_GE(config.HEALTH_ITEM_DEFAULT, 1);
    EXPECT_LE(config.HEALTH_ITEM_DEFAULT, 3);
    // One human and the rest bots fill a room of 15.
    EXPECT_EQ(config.BOTS_BATTLE, 14);
    EXPECT_GE(config.botNameArray.size(), 40u);
    // ASSERT rather than EXPECT, because front() and back() further down are undefined on an empty
    // vector.
    ASSERT_FALSE(config.botsArray.empty());
    // Leagues 1..N, each roster at least as large as the one before.
    for (std::size_t i = 0; i < config.botsArray.size(); ++i) {
        EXPECT_EQ(config.botsArray[i].leagueId, static_cast<int>(i) + 1);
        if (i > 0) {
            EXPECT_GE(config.botsArray[i].bots.size(), config.botsArray[i - 1].bots.size());
        }
    }
    // The loop accepts equal neighbours, so this asks for growth somewhere between the first and
    // the last league. It also fails for a single league, where both ends are the same roster.
    EXPECT_LT(config.botsArray.front().bots.size(), config.botsArray.back().bots.size());

    ImageConfigs images = ImageConfigs::Load(RealContent());
    // Images are not found until the lookup is built, so a hit here also shows that Load leaves it
    // ready.
    EXPECT_TRUE(images.GetUIButtonSkill(CommonSkillLevel::gold));
    EXPECT_EQ(images.GetHealthImages(true).size(), 5u);

    std::ostringstream out, err;
    EXPECT_EQ(ContentCheck::Run(ContentCheck::FoundationTables(), RealContent(), out, err), 0) << err.str();
    EXPECT_NE(out.str().find("settings.json: ok (bots per league: "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("images.json: ok ("), std::string::npos);
}

TEST(Content, SettingsErrorsNameTheFileAndTheField) {
    using Edit = std::function<void(nlohmann::json&)>;
    // One way to damage the document: what labels the case in a failure, field is the exact path
    // expected, and detail is a fragment of the reason.
    struct Case {
        const char* what;
        Edit edit;
        const char* field;
        const char* detail;
    };
    // Indexing past the end of a mutable json array pads it with nulls instead of failing, so the
    // tables must keep at least the entries used here, such as five leagues for botsArray[4].
    // Repeats are reported at the later entry: giving botsArray[2] the leagueId 1 of the first
    // entry yields botsArray[2].leagueId. HERO_TESTING_ID fails in two ways: 300 does not fit the
    // byte field, while 9 fits but is refused as a hero.
    const std::vector<Case> cases = {
        {"wrong type", [](auto& j) { j["BOTS_BATTLE"] = "many"; }, "BOTS_BATTLE", "type must be number"},
        {"unknown hero", [](auto& j) { j["botsArray"][1]["bots"][0] = "Tomm"; }, "botsArray[1].bots[0]",
         "unknown HeroType \"Tomm\""},
        {"None as a bot", [](auto& j) { j["botsArray"][0]["bots"][1] = "None"; }, "botsArray[0].bots[1]", "None"},
        {"unknown mode", [](auto& j) { j["GAME_MODE"] = "BATTLE"; }, "GAME_MODE", "unknown GameMode"},
        {"negative duration", [](auto& j) { j["SECOND_TIME_START_PHASE"] = -1; }, "SECOND_TIME_START_PHASE", "negative"},
        {"zero shrink time", [](auto& j) { j["DURATION_SCALE_MAP"] = 0; }, "DURATION_SCALE_MAP", "positive"},
        {"too many health items", [](auto& j) { j["HEALTH_ITEM_DEFAULT"] = 4; }, "HEALTH_ITEM_DEFAULT", "0..3"},
        {"test hero out of range", [](auto& j) { j["HERO_TESTING_ID"] = 9; }, "HERO_TESTING_ID", "hero"},
        {"byte out of range", [](auto& j) { j["HERO_TESTING_ID"] = 300; }, "HERO_TESTING_ID", "out of range"},
        {"audio range", [](auto& j) { j["AUDIO_MAX_DISTANCE"] = 0.1; }, "AUDIO_MAX_DISTANCE", "above"},
        {"no names", [](auto& j) { j["botNameArray"] = nlohmann::json::array(); }, "botNameArray", "at least one"},
        {"empty name", [](auto& j) { j["botNameArray"][3] = ""; }, "botNameArray[3]", "empty"},
        {"duplicate name", [](auto& j) { j["botNameArray"][2] = j["botNameArray"][0]; }, "botNameArray[2]", "twice"},
        {"duplicate league", [](auto& j) { j["botsArray"][2]["leagueId"] = 1; }, "botsArray[2].leagueId", "twice"},
        {"league zero", [](auto& j) { j["botsArray"][0]["leagueId"] = 0; }, "botsArray[0].leagueId", "1 or more"},
        {"missing asset value", [](auto& j) { j.erase("BOTS_BATTLE"); }, "BOTS_BATTLE", "missing value"},
        {"misspelt key", [](auto& j) { j["BOTS_BATLE"] = 3; }, "BOTS_BATLE", "unknown member"},
        {"misspelt roster key", [](auto& j) { j["botsArray"][4]["bot"] = nlohmann::json::array(); }, "botsArray[4].bot",
         "unknown member"},
    };
    const nlohmann::json good = ReadReal(KestrelConfig::kFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case keeps one edit from leaking into the next.
        nlohmann::json doc = good;
        c.edit(doc);
        try {
            KestrelConfig::FromDocument(doc);
            // Reached only if nothing was thrown. ADD_FAILURE does not return, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "settings.json");
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.what();
            // rfind with position 0 matches at the start or not at all, so this is a prefix test,
            // for example for "settings.json: BOTS_BATTLE: ".
            EXPECT_EQ(std::string(e.what()).rfind(std::string("settings.json: ") + c.field + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(Content, ImageErrorsNameTheFileAndTheField) {
    using Edit = std::function<void(nlohmann::json&)>;
    struct Case {
        Edit edit;
        const char* field;
        const char* detail;
    };
    // These edits rely on the row order of the shipped file: row 7 of heroImages must be Chihiron
    // and row 0 of enemyHealthImages must be ui_health_bg. A missing row is reported on the table
    // as a whole, without an index.
    const std::vector<Case> cases = {
        {[](auto& j) { j["configs"][0]["type"] = "golden_button"; }, "configs[0].type", "unknown ImageType"},
        {[](auto& j) { j["configs"][1]["sprite"] = ""; }, "configs[1].sprite", "empty"},
        {[](auto& j) { j["heroImages"].erase(7); }, "heroImages", "has no Chihiron"},
        {[](auto& j) { j["enemyHealthImages"].erase(0); }, "enemyHealthImages", "has no ui_health_bg"},
        {[](auto& j) { j["flagsImage"][0] = 3; }, "flagsImage[0]", "text key"},
        {[](auto& j) { j.erase("configs"); }, "configs", "missing value"},
    };
    const nlohmann::json good = ReadReal(ImageConfigs::kFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        nlohmann::json doc = good;
        c.edit(doc);
        try {
            ImageConfigs::FromDocument(doc);
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "images.json");
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.what();
        }
    }
}

TEST(Content, CheckReportsEveryBrokenFileAndGoesOn) {
    ScratchDir dir;
    dir.Write("settings.json", "{\"VERSION\": \"1\",\n \"BOTS_BATTLE\": }");  // syntax error
    // A good images table, so its "ok" line proves that the run went on after the failure in
    // settings.json.
    std::ofstream(dir.path() / "images.json") << ReadReal(ImageConfigs::kFile).dump();
    std::ostringstream out, err;
    // The result rises with the broken files: 0 for the shipped folder, 1 here, and 2 below once
    // images.json is gone as well.
    EXPECT_EQ(ContentCheck::Run(ContentCheck::FoundationTables(), dir.path(), out, err), 1);
    EXPECT_EQ(err.str().rfind("settings.json: ", 0), 0u) << err.str();
    EXPECT_EQ(out.str().find("settings.json"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("images.json: ok"), std::string::npos);

    fs::remove(dir.path() / "images.json");
    // New streams, since the old ones still hold the text of the first run.
    std::ostringstream out2, err2;
    EXPECT_EQ(ContentCheck::Run(ContentCheck::FoundationTables(), dir.path(), out2, err2), 2);
    EXPECT_NE(err2.str().find("images.json: cannot open"), std::string::npos) << err2.str();
}

TEST(Content, TheFolderComesFromTheFlagThenTheEnvironmentThenTheSourceTree) {
    const char* previous = std::getenv("KESTREL_CONTENT_DIR");
    // Copied at once, because the setenv and unsetenv calls below can invalidate the pointer that
    // getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("KESTREL_CONTENT_DIR", "/from-env", 1);
    // EXPECT rather than ASSERT from here on: an ASSERT would return early and leave the changed
    // variable to later tests.
    EXPECT_EQ(ContentFiles::ResolveDir(), fs::path("/from-env"));
    EXPECT_EQ(ContentFiles::ResolveDir(std::string("/from-flag")), fs::path("/from-flag"));
    // An empty flag counts as no flag, so the environment decides.
    EXPECT_EQ(ContentFiles::ResolveDir(std::string()), fs::path("/from-env"));
    unsetenv("KESTREL_CONTENT_DIR");
    EXPECT_EQ(ContentFiles::ResolveDir(), fs::path(KESTREL_SOURCE_DIR) / "content");
    // The old pointer now serves only to tell whether the variable was set; the text comes from
    // the copy.
    if (previous) setenv("KESTREL_CONTENT_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace kestrel::test
