#include "platform/base/Log.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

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

}  // namespace
}  // namespace kestrel::test
