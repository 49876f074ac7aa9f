/*
 * Keeps the books of an audio device without making a sound. Play creates a voice and a history
 * entry, Update and Stop act on the voice by its id, and Advance moves the playheads and removes
 * voices that have run out. Playheads move only in Advance, so a voice counts as playing until
 * that call or Stop ends it.
 */
#include "platform/audio/SilentAudioDevice.h"

#include <cmath>

namespace kestrel {

VoiceId SilentAudioDevice::Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) {
    // The negated comparison also refuses a NaN start time; a start exactly at the clip's end is
    // refused too.
    if (!clip || !(params.startTime < clip->length())) return 0;
    const VoiceId id = nextVoice_++;
    VoiceParams start = params;
    if (start.startTime < 0.0f) start.startTime = 0.0f;
    voices_[id] = VoiceState{clip, start, start.startTime};
    plays_.push_back(PlayRecord{id, clip->name(), start});
    if (plays_.size() > kHistory) plays_.pop_front();
    ++playCount_;
    return id;
}

void SilentAudioDevice::Update(VoiceId voice, float volume, float pan, std::optional<glm::vec3> position) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.params.volume = volume;
    it->second.params.pan = pan;
    it->second.params.position = position;
}

void SilentAudioDevice::Stop(VoiceId voice) { voices_.erase(voice); }

bool SilentAudioDevice::IsPlaying(VoiceId voice) const { return voices_.count(voice) > 0; }

void SilentAudioDevice::Advance(double seconds) {
    if (!(seconds > 0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        VoiceState& v = it->second;
        v.playhead += seconds;
        const double length = v.clip->length();
        if (v.playhead < length) {
            ++it;
        } else if (v.params.loop && length > 0) {
            // Keeps the overshoot: a 2 s loop at 1.5 s advanced by 5 s lands on 0.5 s.
            v.playhead = std::fmod(v.playhead, length);
            ++it;
        } else {
            it = voices_.erase(it);
        }
    }
}

const SilentAudioDevice::VoiceState* SilentAudioDevice::Voice(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

std::vector<VoiceId> SilentAudioDevice::PlayingVoices() const {
    std::vector<VoiceId> ids;
    for (const auto& [id, state] : voices_) ids.push_back(id);
    return ids;
}

// Voices keep playing and ids keep counting; only the history is reset.
void SilentAudioDevice::Clear() {
    plays_.clear();
    playCount_ = 0;
}

}  // namespace kestrel
