#pragma once
// The game's sound effects and background music by AudioType, with the player's sound
// and music switches.
//
// When enabled it takes `audioConfig` (or the bank at `pathConfigs`, or the synthesised
// bank when both are unset), indexes the clips by type (the first clip of a type wins),
// copies isMute / IsMuteMusic / IsMuteSound from the world's settings asset, and applies the
// stored switches "IS_MUTE_SOUND" and "IS_MUTE_MUSIC" (1 = muted) of the world's
// persistent settings (its SettingsStore service, when it has one).
// The switches mute the effects and music buses of the world's audio, so the positional
// sounds of weapons and skills follow the sound switch too.
#include "foundation/AudioType.h"
#include "foundation/SingletonComponent.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"
#include "services/AudioConfigs.h"

#include <map>
#include <memory>
#include <string>

namespace kestrel {

class AudioManager : public SingletonComponent<AudioManager> {
public:
    static constexpr const char* IS_MUTE_SOUND = "IS_MUTE_SOUND";
    static constexpr const char* IS_MUTE_MUSIC = "IS_MUTE_MUSIC";
    static constexpr float kMusicVolume = 0.6f;

    std::string pathConfigs;
    std::shared_ptr<const AudioConfigs> audioConfig;
    Ref<AudioSource> sourcefx;          // the effects player
    Ref<AudioSource> sourceBackground;  // the music player
    std::map<AudioType, std::shared_ptr<const AudioClip>> dicClips;
    bool isMute = true;
    bool IsMuteSound = false;
    bool IsMuteMusic = false;

    // Puts `type`'s clip on the effects player from `startTime` seconds and plays it,
    // cutting the previous effect; nothing while muted.
    void PlaySFX(AudioType type, float startTime);
    // Plays `type`'s clip over whatever the effects player plays; nothing while isMute.
    void PlayOneShot(AudioType type);
    // Loops the music player, unless isMute.
    void PlayBackgoundMusic();
    // The clip of `type`, or null (logged).
    std::shared_ptr<const AudioClip> GetAudioClip(AudioType type) const;
    void MuteSound(bool mute);
    void MuteMusic(bool mute);

    // Makes `source` a positional one: fully 3-D with the near and far distances of the
    // settings of the source's world (AUDIO_MIN_DISTANCE, AUDIO_MAX_DISTANCE).
    static void MakePositional(AudioSource& source);

    void Initiate() override;
    void OnEnable() override;

private:
    void Configure();
};

}  // namespace kestrel
