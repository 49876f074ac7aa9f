#pragma once
// The game's sounds, synthesised at start from oscillators and noise: one short clip per
// AudioType member and a background music loop, so the game has sound without asset files.
// Default() builds them once per process; Load() answers the resource path of the bank.
#include "services/AudioConfigs.h"

#include <memory>
#include <string_view>

namespace kestrel {

class SoundBank {
public:
    static constexpr int kSampleRate = 22050;
    static constexpr std::string_view kResourcePath = "Audio/AudioConfigs";
    // Every clip's peak.
    static constexpr float kPeak = 0.8f;

    static std::shared_ptr<const AudioConfigs> Default();
    // The bank at `path`, or null when nothing lives there.
    static std::shared_ptr<const AudioConfigs> Load(std::string_view path);

    static AudioConfigs Synthesize(int sampleRate = kSampleRate);
    // The clip of one type (named after the type); null for a value that is not a member.
    static std::shared_ptr<const AudioClip> Make(AudioType type, int sampleRate = kSampleRate);
    static std::shared_ptr<const AudioClip> MakeMusic(int sampleRate = kSampleRate);
};

}  // namespace kestrel
