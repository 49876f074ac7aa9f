/*
 * Turns the source's settings, its bus level and the listener's place into volume and pan, and
 * keeps the ids of its voices on the world's device. Enabling or playing registers the source with
 * the audio system, whose late update calls Refresh to push a new mix. Whether a voice has ended
 * is learned by asking the device.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {

// Null while the world has no audio system; unlike AudioSystem::Of it adds none, so queries and
// teardown leave the world as it is.
IAudioDevice* AudioSource::Device() const {
    AudioSystem* system = world().GetSystem<AudioSystem>();
    return system ? &system->device() : nullptr;
}

SpatialMix AudioSource::CurrentMix() const {
    const AudioSystem* system = world().GetSystem<AudioSystem>();
    float level = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (system) level *= system->BusLevel(bus);
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    SpatialMix positional{0.0f, 0.0f};  // nobody to hear it without a listener
    if (blend > 0.0f) {
        if (AudioListener* listener = system ? system->listener() : nullptr) {
            const Transform& ears = listener->transform();
            positional = Spatializer::Mix(ears.position(), ears.right(), transform().position(), minDistance, maxDistance);
        }
    }
    // Level 0.8, blend 0.5 and a positional volume of 0.4 give 0.8 * (0.5 + 0.2) = 0.56; a
    // positional pan of 0.6 becomes 0.3. Without a listener only the flat share is left, here 0.4.
    return {level * ((1.0f - blend) + blend * positional.volume), blend * positional.pan};
}

VoiceParams AudioSource::ParamsFor(float volumeScale) const {
    const SpatialMix mix = CurrentMix();
    VoiceParams params;
    // Clamped again because volumeScale may exceed 1.
    params.volume = std::clamp(mix.volume * volumeScale, 0.0f, 1.0f);
    params.pan = mix.pan;
    if (spatialBlend > 0.0f) params.position = transform().position();
    return params;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    IAudioDevice* device = Device();
    if (!device) device = &AudioSystem::Of(world()).device();
    // The old voice is cut before the clip check, so Play without a clip acts as Stop.
    if (voice_) device->Stop(voice_);
    voice_ = 0;
    if (!clip) return;
    VoiceParams params = ParamsFor(1.0f);
    params.startTime = std::max(time, 0.0f);
    params.loop = loop;
    voice_ = device->Play(clip, params);
    AudioSystem::Of(world()).AddSource(*this);
}

void AudioSource::Stop() {
    IAudioDevice* device = Device();
    if (device && voice_) device->Stop(voice_);
    voice_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!isActiveAndEnabled() || !oneShot) return;
    IAudioDevice& device = AudioSystem::Of(world()).device();
    // Finished ids are dropped here too, so many shots between two refreshes do not pile up.
    std::erase_if(oneShots_, [&](const OneShot& s) { return !device.IsPlaying(s.voice); });
    VoiceParams params = ParamsFor(volumeScale);
    // The scale is kept with the id because Refresh needs it to rebuild this voice's volume.
    if (const VoiceId id = device.Play(oneShot, params)) oneShots_.push_back({id, volumeScale});
    AudioSystem::Of(world()).AddSource(*this);
}

bool AudioSource::isPlaying() const {
    IAudioDevice* device = Device();
    return device && voice_ && device->IsPlaying(voice_);
}

bool AudioSource::isPlayingAny() const {
    IAudioDevice* device = Device();
    if (!device) return false;
    if (voice_ && device->IsPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) { return device->IsPlaying(s.voice); });
}

void AudioSource::Refresh() {
    IAudioDevice* device = Device();
    if (!device) return;
    const SpatialMix mix = CurrentMix();
    std::optional<glm::vec3> position;
    if (spatialBlend > 0.0f) position = transform().position();
    if (voice_ && device->IsPlaying(voice_)) {
        device->Update(voice_, std::clamp(mix.volume, 0.0f, 1.0f), mix.pan, position);
    }
    // Pruned first so that only voices still playing are updated.
    std::erase_if(oneShots_, [&](const OneShot& s) { return !device->IsPlaying(s.voice); });
    for (const OneShot& s : oneShots_) device->Update(s.voice, std::clamp(mix.volume * s.volumeScale, 0.0f, 1.0f), mix.pan, position);
}

void AudioSource::OnEnable() {
    AudioSystem::Of(world()).AddSource(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (IAudioDevice* device = Device()) {
        if (voice_) device->Stop(voice_);
        for (const OneShot& s : oneShots_) device->Stop(s.voice);
    }
    voice_ = 0;
    oneShots_.clear();
    if (AudioSystem* system = world().GetSystem<AudioSystem>()) system->RemoveSource(*this);
}

// Removal is repeated here; a source already taken out by OnDisable is simply not found.
void AudioSource::OnDestroy() {
    if (AudioSystem* system = world().GetSystem<AudioSystem>()) system->RemoveSource(*this);
}

}  // namespace kestrel
