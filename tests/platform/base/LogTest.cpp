#include "platform/base/Log.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(Log, CaptureSeesMessagesEvenWhenOutputIsOff) {
    LogCapture capture;
    Log::SetEnabled(false);
    Log::Error("[ex] {0}", "boom");
    Log::Info("hello {}", 3);
    Log::SetEnabled(true);
    EXPECT_EQ(capture.Count(LogLevel::Error, "[ex] boom"), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "hello 3"), 0u);
    EXPECT_TRUE(capture.Contains("hello 3"));
}

TEST(Log, LevelFiltersMessages) {
    LogCapture capture;
    Log::SetLevel(LogLevel::Warning);
    Log::Info("dropped");
    Log::Warning("kept");
    Log::SetLevel(LogLevel::Info);
    EXPECT_FALSE(capture.Contains("dropped"));
    EXPECT_TRUE(capture.Contains("kept"));
}

}  // namespace
}  // namespace kestrel::test
