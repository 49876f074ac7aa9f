#pragma once
// The seam between sound code and the machine's audio output. A voice is one clip
// playing; the device mixes its voices with per-voice volume and pan. Devices are used
// from the main thread only.
#include "platform/audio/AudioClip.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrel {

using VoiceId = std::uint64_t;  // 0: no voice

struct VoiceParams {
    float volume = 1.0f;   // 0..1
    float pan = 0.0f;      // -1 left .. 1 right
    float startTime = 0.0f;  // seconds into the clip
    bool loop = false;
    // Where the sound is in the world, when it is positional (kept for inspection only:
    // volume and pan already carry its effect).
    std::optional<glm::vec3> position;
};

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;

    // True when nothing reaches a speaker.
    virtual bool silent() const = 0;
    virtual std::string name() const = 0;

    // Starts a voice; 0 when it cannot (no clip, start past the end, no free voice).
    virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) = 0;
    // New volume, pan and position of a playing voice; ignored for finished voices.
    virtual void Update(VoiceId voice, float volume, float pan, std::optional<glm::vec3> position) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;

    // Lets devices without their own clock move their voices on (real devices play in
    // real time and ignore it).
    virtual void Advance(double /*seconds*/) {}
};

}  // namespace kestrel
