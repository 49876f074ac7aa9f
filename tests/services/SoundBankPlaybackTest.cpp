#include "platform/audio/SdlAudioDevice.h"
#include "services/SoundBank.h"

#include "foundation/EnumNames.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrel::test {
namespace {

// The synthesised sounds go through SDL_mixer's conversion to the output format and play,
// from the start and from an offset, on the dummy driver (no speaker needed).
TEST(SoundBankPlayback, EveryClipAndTheMusicPlayThroughTheMixer) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = SdlAudioDevice::TryOpen({}, error);
    ASSERT_NE(device, nullptr) << error;
    const auto bank = SoundBank::Default();
    for (const AudioData& data : bank->audioConfigs) {
        const VoiceId voice = device->Play(data.clip, VoiceParams{0.5f, 0.0f, 0.0f, false, std::nullopt});
        EXPECT_NE(voice, 0u) << ToString(data.audioType);
        EXPECT_TRUE(device->IsPlaying(voice)) << ToString(data.audioType);
        device->Stop(voice);
        const VoiceId late = device->Play(data.clip, VoiceParams{0.5f, 0.0f, data.clip->length() * 0.5f, false, std::nullopt});
        EXPECT_NE(late, 0u) << ToString(data.audioType) << " from its middle";
        device->Stop(late);
    }
    const VoiceId music = device->Play(bank->backgroundMusic, VoiceParams{0.6f, 0.0f, 0.0f, true, std::nullopt});
    EXPECT_TRUE(device->IsPlaying(music));
    device.reset();
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace kestrel::test
