#include "platform/audio/SdlAudioDevice.h"

#include "platform/audio/SilentAudioDevice.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kestrel::test {
namespace {

// Sets SDL's audio driver for one test and puts the old value back.
class AudioDriver {
public:
    explicit AudioDriver(const char* driver) {
        // Copied into a string because setenv may invalidate the pointer from getenv. An empty
        // optional means the variable was not set, so the destructor removes it instead of setting
        // it to nothing.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriver() {
        if (old_) setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> old_;
};

// One second of square wave: the sign flips every 25 samples, so a cycle is 50 samples and the
// pitch 22050 / 50 = 441 Hz.
std::shared_ptr<const AudioClip> Beep() {
    std::vector<float> samples(22050);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 25) % 2 ? 0.4f : -0.4f;
    return std::make_shared<const AudioClip>("beep", 22050, std::move(samples));
}

TEST(SdlAudioDevice, FallsBackToSilentWithOneWarningWhenNoOutputOpens) {
    AudioDriver driver("no-such-driver");
    LogCapture log;
    std::shared_ptr<IAudioDevice> device = SdlAudioDevice::OpenOrSilent();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->silent());
    EXPECT_EQ(log.Count(LogLevel::Warning, "Audio: no sound output"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0u);
    // The game goes on: the silent device takes plays.
    const VoiceId voice = device->Play(Beep(), {});
    EXPECT_TRUE(device->IsPlaying(voice));
    // Still only the fallback warning: playing on the silent device logs nothing more.
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(SdlAudioDevice, PlaysThroughTheDummyDriverAndASecondOpenFallsBack) {
    AudioDriver driver("dummy");
    std::string error;
    std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::TryOpen({}, error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_FALSE(device->silent());
    EXPECT_GT(device->frequency(), 0);

    const auto beep = Beep();
    // The fields are volume, pan, start time, loop and position. The first voice loops from the
    // start; the second begins 0.9 s into the 1 s clip.
    const VoiceId whole = device->Play(beep, VoiceParams{0.5f, -0.3f, 0.0f, true, std::nullopt});
    const VoiceId late = device->Play(beep, VoiceParams{1.0f, 0.0f, 0.9f, false, std::nullopt});
    EXPECT_NE(whole, 0u);
    EXPECT_NE(late, 0u);
    EXPECT_NE(whole, late);
    EXPECT_TRUE(device->IsPlaying(whole));
    EXPECT_TRUE(device->IsPlaying(late));
    device->Update(whole, 0.2f, 0.8f, std::nullopt);
    device->Stop(whole);
    EXPECT_FALSE(device->IsPlaying(whole));
    EXPECT_TRUE(device->IsPlaying(late));
    // An id of 0 means that no voice was started, here for a start time beyond the clip and below
    // for a missing clip.
    EXPECT_EQ(device->Play(beep, VoiceParams{1.0f, 0.0f, 2.0f, false, std::nullopt}), 0u) << "start past the end";
    EXPECT_EQ(device->Play(nullptr, {}), 0u);

    // A stale id never reaches the voice that reuses its channel.
    const VoiceId reuse = device->Play(beep, {});
    EXPECT_NE(reuse, whole);
    device->Stop(whole);
    EXPECT_TRUE(device->IsPlaying(reuse));

    {
        LogCapture log;
        auto second = SdlAudioDevice::OpenOrSilent();
        EXPECT_TRUE(second->silent());
        EXPECT_EQ(log.Count(LogLevel::Warning, "already open"), 1u);
    }
    // Destroying the device closes the output.
    device.reset();
    // Closed: the output can be opened again.
    auto again = SdlAudioDevice::OpenOrSilent();
    EXPECT_FALSE(again->silent());
}

}  // namespace
}  // namespace kestrel::test
