#pragma once
// The machine's default sound output through SDL2_mixer.
//
// OpenOrSilent() is how programs get a device (once, at start): when no output opens (no
// sound card, no driver, a second open in the same process) it logs one warning and hands
// back a SilentAudioDevice, so a missing device is never an error to the player.
// Clips are converted to the output's format on first use and kept; a start offset
// plays a view into the converted buffer. A voice id carries its channel and a
// generation, so an id whose channel was reused reads as finished.
#include "platform/audio/IAudioDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace kestrel {

class SdlAudioDevice : public IAudioDevice {
public:
    static constexpr int kChannels = 32;

    struct Options {
        int frequency = 44100;
        int chunkSize = 1024;
    };

    static std::shared_ptr<IAudioDevice> OpenOrSilent();
    static std::shared_ptr<IAudioDevice> OpenOrSilent(const Options& options);
    // The device, or null with the reason in `error` (nothing logged).
    static std::unique_ptr<SdlAudioDevice> TryOpen(const Options& options, std::string& error);

    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool silent() const override { return false; }
    std::string name() const override;
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) override;
    void Update(VoiceId voice, float volume, float pan, std::optional<glm::vec3> position) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;

    int frequency() const { return frequency_; }

private:
    SdlAudioDevice() = default;
    Mix_Chunk* ChunkFor(const AudioClip& clip, float startTime);
    int ChannelOf(VoiceId voice) const;
    void Apply(int channel, float volume, float pan);

    struct Converted {
        Mix_Chunk* whole = nullptr;
        std::map<std::uint32_t, Mix_Chunk*> offsets;  // views into `whole`, by byte offset
    };
    std::map<std::uint64_t, Converted> chunks_;  // by clip id
    struct Channel {
        std::uint32_t generation = 0;
        Mix_Chunk* chunk = nullptr;
    };
    std::vector<Channel> channels_;
    int frequency_ = 0;
    int bytesPerFrame_ = 4;
    std::string driver_;
};

}  // namespace kestrel
