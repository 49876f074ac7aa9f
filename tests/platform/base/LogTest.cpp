/*
 * Checks the log's JSON quoting, its output switch and its level filters, with a LogCapture
 * standing by to see which messages get through. The switch does not hide messages from the
 * capture, but a level does, whether set by ScopedLogLevel or for one thread. The scoped guards
 * undo their change at the end of their block, and the tests look again after it.
 */
#include "platform/base/Log.h"
#include "platform/base/LogJson.h"
#include "platform/base/ScopedThreadLogLevel.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace kestrel::test {
namespace {

// A JSON log line must stay one valid line whatever the message holds.
TEST(Log, JsonStringsReadBackAsTheMessage) {
    for (std::string text :
         {std::string("plain"), std::string("say \"hi\" \\ back"), std::string("two\nlines\r\tand tab"),
          std::string("bell \x07 and nul ") + std::string(1, '\0') + "!",
          std::string("caf\xc3\xa9 \xe2\x9c\x93")}) {
        SCOPED_TRACE(text);
        const std::string quoted = log_json::Quote(text);
        // A raw line break would split the log entry in two, so it has to be escaped.
        EXPECT_EQ(quoted.find('\n'), std::string::npos);
        EXPECT_EQ(nlohmann::json::parse(quoted).get<std::string>(), text);
    }
}

TEST(Log, CaptureSeesMessagesEvenWhenOutputIsOff) {
    LogCapture capture;
    {
        ScopedLogOutput off(false);
        EXPECT_FALSE(Log::Enabled());
        Log::Error("[ex] {0}", "boom");
        Log::Info("hello {}", 3);
    }
    EXPECT_TRUE(Log::Enabled()) << "the guard puts the switch back";
    EXPECT_EQ(capture.Count(LogLevel::Error, "[ex] boom"), 1u);
    // The text was logged as Info, so counting it under another level finds nothing.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "hello 3"), 0u);
    EXPECT_TRUE(capture.Contains("hello 3"));
}

TEST(Log, LevelFiltersMessages) {
    LogCapture capture;
    const LogLevel before = Log::Level();
    {
        ScopedLogLevel warnings(LogLevel::Warning);
        Log::Info("dropped");
        Log::Warning("kept");
    }
    EXPECT_EQ(Log::Level(), before) << "the guard puts the level back";
    EXPECT_FALSE(capture.Contains("dropped"));
    EXPECT_TRUE(capture.Contains("kept"));
}

// One thread's floor quiets that thread only, and comes off with the guard.
TEST(Log, ThreadLevelQuietsOnlyItsThread) {
    LogCapture capture;
    {
        ScopedThreadLogLevel quiet(LogLevel::Error);
        Log::Info("own info");
        Log::Error("own error");
        // Joined at once, so the other thread logs while this thread's floor is still in force.
        std::thread([] { Log::Info("other thread's info"); }).join();
    }
    Log::Info("after the guard");
    EXPECT_FALSE(capture.Contains("own info"));
    EXPECT_TRUE(capture.Contains("own error"));
    EXPECT_TRUE(capture.Contains("other thread's info"));
    EXPECT_TRUE(capture.Contains("after the guard"));
}

}  // namespace
}  // namespace kestrel::test
