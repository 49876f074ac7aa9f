#pragma once
// A sound player on an object. Play() puts `clip` on the source's own voice (a new Play
// cuts the previous one); PlayOneShot() adds a voice that plays over it. `spatialBlend`
// 0 plays flat (2-D); 1 places the sound at the object, heard from the world's
// AudioListener with `minDistance`/`maxDistance` attenuation and stereo panning.
// Volume and mute apply to every voice of the source at once, also while they play, and
// so do the volume and mute of its bus (AudioSystem).
// Disabling the source or deactivating its object stops its voices.
#include "platform/audio/AudioBus.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/IAudioDevice.h"
#include "platform/audio/Spatializer.h"
#include "platform/core/Component.h"

#include <memory>
#include <vector>

namespace kestrel {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float time = 0.0f;  // where the next Play starts in the clip, seconds
    AudioBus bus = AudioBus::Effects;

    void Play();
    void Stop();
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // The source's own voice (started by Play) is playing.
    bool isPlaying() const;
    // Any voice of the source, one-shots included, is playing.
    bool isPlayingAny() const;

    // The volume and pan the source's voices play at now (listener and distance included).
    SpatialMix CurrentMix() const;
    // Pushes the current mix to the playing voices (the audio system does it every frame).
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    IAudioDevice* Device() const;
    VoiceParams ParamsFor(float volumeScale) const;

    VoiceId voice_ = 0;
    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };
    std::vector<OneShot> oneShots_;
};

}  // namespace kestrel
