#pragma once
// A device that plays nothing but keeps account: every Play is recorded (clip, volume,
// pan, position, start, loop), voices advance with Advance() and end at their clip's end
// unless looping. Headless runs and tests use it; the record keeps the latest kHistory plays.
#include "platform/audio/IAudioDevice.h"

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

class SilentAudioDevice : public IAudioDevice {
public:
    static constexpr std::size_t kHistory = 512;

    struct PlayRecord {
        VoiceId voice = 0;
        std::string clip;
        VoiceParams params;
    };
    struct VoiceState {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;  // current volume, pan and position
        double playhead = 0; // seconds into the clip
    };

    bool silent() const override { return true; }
    std::string name() const override { return "silent"; }
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) override;
    void Update(VoiceId voice, float volume, float pan, std::optional<glm::vec3> position) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void Advance(double seconds) override;

    const std::deque<PlayRecord>& plays() const { return plays_; }
    // Plays since construction (or Clear), including those dropped from plays().
    std::size_t playCount() const { return playCount_; }
    // The playing voice, or null.
    const VoiceState* Voice(VoiceId voice) const;
    std::vector<VoiceId> PlayingVoices() const;
    void Clear();

private:
    std::deque<PlayRecord> plays_;
    std::size_t playCount_ = 0;
    std::map<VoiceId, VoiceState> voices_;
    VoiceId nextVoice_ = 1;
};

}  // namespace kestrel
