/*
 * Checks a typed key-value store kept in one file of a folder, and the choice and creation of that
 * folder. Each test of the fixture gets its own temporary folder, and most write through one store
 * and read through a second one, so that the values have to pass through the file. Saving leaves
 * no other file behind, and a damaged file is set aside under a second name.
 */
#include "platform/base/DataFolder.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace kestrel::test {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-settings-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so the string has to be writable
        // and holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteFile(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // store opens the file.
        std::ofstream(folder / SettingsStore::kFileName, std::ios::binary) << text;
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;
};

TEST_F(SettingsStoreTest, RoundTripsAcrossInstances) {
    {
        SettingsStore store(folder);
        store.SetInt("PREF_STEP", 3);
        store.SetInt("negative", -2147483647 - 1);
        store.SetFloat("volume", 0.3f);
        // A whole number is the delicate case: read back as an integer it would no longer match
        // GetFloat, which falls back to its default for integers.
        store.SetFloat("whole", 2.0f);
        store.SetString("PREF_DISPLAY_NAME", "Zoë \"the\" {0}");
        store.SetString("../../escape/path", "data only");
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        ASSERT_TRUE(store.Save());
    }
    SettingsStore store(folder);
    EXPECT_EQ(store.GetInt("PREF_STEP"), 3);
    EXPECT_EQ(store.GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(store.GetFloat("volume"), 0.3f);
    EXPECT_EQ(store.GetFloat("whole"), 2.0f);
    EXPECT_EQ(store.GetString("PREF_DISPLAY_NAME"), "Zoë \"the\" {0}");
    EXPECT_EQ(store.GetString("../../escape/path"), "data only");
    EXPECT_FALSE(store.HasKey("gone"));
    // Keys are data: the only thing in the folder is the settings file.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{SettingsStore::kFileName});
}

TEST_F(SettingsStoreTest, DefaultsAndTypeMismatch) {
    SettingsStore store(folder);
    store.SetInt("n", 5);
    store.SetString("s", "text");
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    // A getter of another type does not convert the 5 but returns the caller's default.
    EXPECT_EQ(store.GetFloat("n", 1.5f), 1.5f);  // stored as an integer
    EXPECT_EQ(store.GetString("n", "d"), "d");
    EXPECT_EQ(store.GetInt("s", 9), 9);
    store.SetFloat("n", 0.5f);  // a new type replaces the old one
    EXPECT_EQ(store.GetFloat("n"), 0.5f);
    EXPECT_EQ(store.GetInt("n", -1), -1);
    // NaN is not stored at all, so the key does not come into being.
    store.SetFloat("nan", std::nanf(""));
    EXPECT_FALSE(store.HasKey("nan"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("s"));
    EXPECT_TRUE(store.Save());
    // A fresh store proves that the deletion reached the file and not just the memory of the first
    // store.
    EXPECT_FALSE(SettingsStore(folder).HasKey("n"));
}

TEST_F(SettingsStoreTest, SaveLeavesNoTemporaryFileAndReplacesTheOldOne) {
    SettingsStore store(folder);
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    store.SetInt("a", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{SettingsStore::kFileName});
    EXPECT_EQ(SettingsStore(folder).GetInt("a"), 2);
}

// The temporary store is destroyed at the end of its statement without a call to Save, and the
// value still has to be in the file.
TEST_F(SettingsStoreTest, PendingChangesAreSavedOnDestruction) {
    { SettingsStore(folder).SetInt("a", 4); }
    EXPECT_EQ(SettingsStore(folder).GetInt("a"), 4);
}

TEST_F(SettingsStoreTest, CorruptFileIsReportedOnceAndReplacedByDefaults) {
    // Cut-off text, a root that is no object, values of unsupported types, an integer too large
    // for 32 bits and an empty file all count as corrupt.
    for (const char* text : {"{\"a\": 1,", "[1, 2]", "{\"a\": [1]}", "{\"a\": 99999999999}", "{\"a\": true}", ""}) {
        WriteFile(text);
        LogCapture capture;
        {
            SettingsStore store(folder);
            EXPECT_FALSE(store.HasKey("a")) << text;
            EXPECT_EQ(store.GetInt("a", 8), 8);
            store.SetInt("b", 1);
            EXPECT_TRUE(store.Save());
        }
        SettingsStore again(folder);
        EXPECT_EQ(again.GetInt("b"), 1) << text;
        // The capture covers both stores. The first reports the file, and the second reads the one
        // that Save wrote, so the count stays at 1.
        EXPECT_EQ(capture.Count(LogLevel::Error, (folder / SettingsStore::kFileName).string()), 1u) << text;
        std::ifstream kept(folder / (std::string(SettingsStore::kFileName) + ".corrupt"));
        std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        // The damaged text survives byte for byte beside the new file. In later rounds of the loop
        // it takes the place of the copy from the round before.
        EXPECT_EQ(keptText, text);
    }
}

TEST_F(SettingsStoreTest, UnwritableFileIsReported) {
    // A folder where the file should be: the rename fails even for a privileged user.
    std::filesystem::create_directory(folder / SettingsStore::kFileName);
    LogCapture capture;
    SettingsStore blocked(folder);
    blocked.SetInt("a", 1);
    EXPECT_FALSE(blocked.Save());
    // A failed save keeps the change pending, so it is not lost to a later attempt.
    EXPECT_TRUE(blocked.dirty());
    EXPECT_GE(capture.Count(LogLevel::Error, "Settings not saved"), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error, "is not a file"), 1u);
    // The single entry shows that the failed save left no temporary file and that the blocking
    // folder was not set aside as corrupt.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{SettingsStore::kFileName});
}

TEST(DataFolder, ResolvesInOrder) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::optional<std::string> expected;
    };
    // An empty variable counts as unset and a relative XDG_DATA_HOME is passed over, so the search
    // moves on to the next one. KESTREL_DATA_DIR is taken as it stands, while the other two get a
    // subfolder added.
    for (const Case& c : {Case{{{"KESTREL_DATA_DIR", "/d"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/d"},
                          Case{{{"KESTREL_DATA_DIR", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/kestrel"},
                          Case{{{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/share/kestrel"},
                          Case{{{"HOME", "/h"}}, "/h/.local/share/kestrel"}}) {
        // Imitates getenv, with null for an unset name. The pointer leads into c.env, which
        // outlives the call.
        auto got = DataFolder::Resolve([&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->string(), *c.expected);
    }
}

TEST_F(SettingsStoreTest, DataFolderIsCreated) {
    auto made = DataFolder::Ensure(folder / "a" / "b");
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a" / "b"));
    std::ofstream(folder / "file") << "x";
    LogCapture capture;
    // A regular file already has this name, so no folder can be made there.
    EXPECT_FALSE(DataFolder::Ensure(folder / "file").has_value());
    EXPECT_EQ(capture.Count(LogLevel::Error, "Cannot create the data folder"), 1u);
}

}  // namespace
}  // namespace kestrel::test
