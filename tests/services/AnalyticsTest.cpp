/*
 * Runs the analytics manager and the service beneath it against real files, then reads back what
 * was written as one JSON object a line. Manager tests go through a World, whose steps drive the
 * start-up check and the app-open events; service tests call LogEvent directly. The sequence
 * number ties them together: it rises for each event, written or not, so gaps in a file show what
 * was lost or switched off.
 */
#include "services/AnalyticsManager.h"

#include "TempFolder.h"
#include "foundation/EventConstants.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <regex>

namespace kestrel::test {
namespace {

// A missing file gives an empty list, since the first getline fails. A line that isn't whole JSON
// throws from parse and fails the test, so a successful read also shows that each event kept to
// one line.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() = default;

    // Service and clock are replaced after the component is added but before the first Step, which
    // is when the manager gets ready. The fixed clock makes the TIME text repeatable. The folder
    // is declared before the world, so the world and its manager are destroyed first.
    AnalyticsManager& Manager(std::filesystem::path file) {
        GameObject& object = world.CreateObject("AnalyticsManager");
        auto& manager = object.AddComponent<AnalyticsManager>();
        manager.SetService(std::make_shared<AnalyticsService>(std::move(file)));
        manager.wallClock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)); };
        return manager;
    }

    TempFolder folder;
    World world;
};

TEST_F(AnalyticsTest, StartsReadyAndSendsTheAppOpenEventsAtTheEndOfItsFirstFrame) {
    // Nothing here creates the events folder, so reading lines back from it depends on start-up
    // having made it.
    const auto file = folder.path() / "events" / AnalyticsService::kFileName;
    AnalyticsManager& analytics = Manager(file);
    EXPECT_FALSE(analytics.isReady);
    world.Step(0.25f);
    EXPECT_TRUE(analytics.isReady);
    world.Step(0.25f);
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], AnalyticsService::kEventAppOpen);
    EXPECT_EQ(lines[0]["params"], nlohmann::json::object());
    EXPECT_EQ(lines[1]["event"], "OPEN_APP");
    const std::string time = lines[1]["params"]["TIME"];
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}[+-]\d{2}:\d{2})"))) << time;
    EXPECT_EQ(time, AnalyticsManager::FormatLocalTime(analytics.wallClock()));
    EXPECT_EQ(lines[0]["seq"], 1);
    EXPECT_EQ(lines[1]["seq"], 2);
    // Game time at the end of the first frame, unlike the wall-clock TIME parameter. Had the event
    // waited for the second frame it would read 0.5.
    EXPECT_DOUBLE_EQ(lines[1]["time"].get<double>(), 0.25);
    EXPECT_EQ(analytics.gameObject().scene().name(), SceneManager::kKeptSceneName) << "kept across scenes";
}

TEST_F(AnalyticsTest, EveryOperationWritesItsEventNameAndParameters) {
    const auto file = folder.path() / AnalyticsService::kFileName;
    AnalyticsManager& analytics = Manager(file);
    struct Case {
        std::function<void()> send;
        std::string event;
        nlohmann::json params;
    };
    // The level can be part of a parameter's name: arguments 3 and 12 give LEVEL3 = 12. In the
    // last case the quotes and newline must survive JSON escaping, and the byte FF, which is not
    // valid UTF-8, comes back as the replacement character EF BF BD.
    const Case cases[] = {
        {[&] { analytics.LogEventAppQuit(); }, "APP_QUIT", {{"appQuit", 1}}},
        {[&] { analytics.LogEventTutorialBegin(); }, AnalyticsService::kEventTutorialBegin, nlohmann::json::object()},
        {[&] { analytics.LogEventTutorialComplete(); }, AnalyticsService::kEventTutorialComplete, nlohmann::json::object()},
        {[&] { analytics.LogEventTutorialCompleteByStep(4); }, "STEP_INDEX", {{"INDEX", 4}}},
        {[&] { analytics.LogEventClickFeature(EventConstants::CLICK_SHOP_BUTTON); }, "CLICK_SHOP_BUTTON", {{"COUNT", 1}}},
        {[&] { analytics.LogEventUpgradeHero(HeroType::Guzo, 5); }, "UPGRADE_HERO", {{"item_id", 3}, {"level", 5}}},
        {[&] { analytics.LogEventHeroSelected(HeroType::Chihiron); }, "HERO_SELECTED", {{"item_id", 8}}},
        {[&] { analytics.LogEventBuyItemShop(EventConstants::BUY_COIN_FAILED, 2); }, "BUY_COIN_FAILED", {{"item_id", 2}}},
        {[&] { analytics.LogEventOpenBox(EventConstants::OPEN_BOX_WITH_GEM, 103); }, "OPEN_BOX_WITH_GEM", {{"item_id", 103}}},
        {[&] { analytics.LogEventTimesToUpgradeLevel(HeroType::Tom, 3, 12); }, "UPGRADE_HERO1", {{"LEVEL3", 12}}},
        {[&] { analytics.LogEventClickFeature("name \"with\" quotes\n\xff"); }, "name \"with\" quotes\n\xef\xbf\xbd", {{"COUNT", 1}}},
    };
    for (const Case& c : cases) c.send();
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["event"], cases[i].event) << i;
        EXPECT_EQ(lines[i]["params"], cases[i].params) << cases[i].event;
        // The world is never stepped here, so the app-open events don't take the first numbers and
        // case 0 gets seq 1.
        EXPECT_EQ(lines[i]["seq"], i + 1);
    }
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn) {
    // The file's folder would have to be inside a regular file.
    const auto blocker = folder.path() / "blocker";
    std::ofstream(blocker) << "x";
    LogCapture log;
    AnalyticsManager& analytics = Manager(blocker / AnalyticsService::kFileName);
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_FALSE(analytics.isReady);
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not resolve all analytics dependencies: UnavailableNoFolder"), 1u);
    for (int i = 0; i < 5; ++i) EXPECT_NO_THROW(analytics.LogEventClickFeature(EventConstants::CLICK_HERO_BUTTON));
    EXPECT_EQ(log.Count(LogLevel::Error, "Analytics: events cannot be written"), 1u);
    EXPECT_EQ(analytics.service().sequence(), 7u) << "two app-open events and five clicks";
}

TEST(AnalyticsService, AFullDiskIsReportedOnceAndAFolderThatAppearsLaterIsUsed) {
    LogCapture log;
    {
        AnalyticsService full("/dev/full");  // every flush fails: no space left
        // /dev/full opens normally and fails only when data is written, so the dependency check
        // passes and the loss shows up in LogEvent.
        EXPECT_EQ(full.CheckDependencies(), DependencyStatus::Available);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(full.LogEvent("LOST", double(i)));
        EXPECT_EQ(log.Count(LogLevel::Error, "Analytics: events cannot be written to \"/dev/full\""), 1u);
        EXPECT_EQ(full.sequence(), 3u);
    }
    TempFolder folder;
    const auto file = folder.path() / "later" / "a.jsonl";
    AnalyticsService service(file);
    // BEFORE is lost but takes seq 1, so AFTER is written with seq 2 once the folder exists. The
    // same service object must try the file again after a failure.
    EXPECT_FALSE(service.LogEvent("BEFORE", 0.0));
    std::filesystem::create_directory(folder.path() / "later");
    EXPECT_TRUE(service.LogEvent("AFTER", 1.0));
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "AFTER");
    EXPECT_EQ(lines[0]["seq"], 2);
    // The missing folder was reported once, at its first failure.
    EXPECT_EQ(log.Count(LogLevel::Error, "a.jsonl"), 1u);
}

TEST(AnalyticsService, AFullFileMovesAsideAndANewOneBegins) {
    TempFolder folder;
    const auto file = folder.path() / "a.jsonl";
    AnalyticsService service(file);
    // Ten events don't fit in 200 bytes, so the file is switched at least once on the way.
    service.SetMaxFileBytes(200);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(service.LogEvent("EVENT", {{"I", std::int64_t{i}}}, double(i)));
    auto old = file;
    old += ".1";
    const auto current = ReadLines(file);
    const auto previous = ReadLines(old);
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    EXPECT_LE(std::filesystem::file_size(file), 200u);
    EXPECT_EQ(current.back()["params"]["I"], 9);
    EXPECT_EQ(previous.back()["seq"].get<int>() + 1, current.front()["seq"].get<int>()) << "nothing lost at the switch";
}

TEST(AnalyticsService, EventsWhileCollectionIsOffAreCountedButNotWritten) {
    TempFolder folder;
    AnalyticsService service(folder.path() / "a.jsonl");
    service.SetAnalyticsCollectionEnabled(false);
    // A suppressed event returns false like a failed write and uses up seq 1.
    EXPECT_FALSE(service.LogEvent("OFF", 0.0));
    service.SetAnalyticsCollectionEnabled(true);
    EXPECT_TRUE(service.LogEvent("ON", 0.0));
    const auto lines = ReadLines(service.file());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["seq"], 2);
}

TEST(AnalyticsManager, LocalTimeIsWrittenWithItsOffsetFromUtc) {
    // Offsets are seconds east of UTC. The negative case guards the sign: -12600 is -3 hours and
    // -1800 seconds, and the minutes must come out as 30 without a second minus, giving -03:30.
    struct Case {
        int year, month, day, hour, minute, second;
        long offset;
        const char* text;
    };
    const Case cases[] = {
        {2026, 12, 23, 10, 4, 7, 0, "2026-12-23T10:04:07+00:00"},
        {2027, 1, 2, 23, 59, 59, 7 * 3600, "2027-01-02T23:59:59+07:00"},
        {2025, 6, 30, 0, 0, 0, -(3 * 3600 + 1800), "2025-06-30T00:00:00-03:30"},
        {2025, 6, 30, 12, 0, 0, 5 * 3600 + 2700, "2025-06-30T12:00:00+05:45"},
    };
    for (const Case& c : cases) {
        // tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        EXPECT_EQ(AnalyticsManager::FormatLocalTime(local, c.offset), c.text);
    }
}

}  // namespace
}  // namespace kestrel::test
