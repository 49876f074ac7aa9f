/*
 * Plays effects and music through two players, one on the effects bus and one on the music bus.
 * Initiate creates whichever player is not already set; OnEnable indexes the clips by type and
 * applies the mute settings. Two kinds of mute work side by side: flags tested before a sound
 * starts, and MuteSound and MuteMusic, which silence a player together with its whole bus.
 */
#include "services/AudioManager.h"

#include "foundation/EnumNames.h"
#include "foundation/KestrelConfig.h"
#include "foundation/Util.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"
#include "services/SoundBank.h"

namespace kestrel {

void AudioManager::Initiate() {
    if (!IsInstance()) return;
    auto makePlayer = [this](const char* name, AudioBus bus) {
        GameObject& object = world().CreateObject(name);
        object.transform().SetParent(&transform(), false);
        auto& source = object.AddComponent<AudioSource>();
        source.bus = bus;
        return Ref<AudioSource>(&source);
    };
    if (!sourcefx) sourcefx = makePlayer("SourceFX", AudioBus::Effects);
    if (!sourceBackground) {
        sourceBackground = makePlayer("SourceBackground", AudioBus::Music);
        sourceBackground->volume = kMusicVolume;
        sourceBackground->loop = true;
    }
}

void AudioManager::OnEnable() {
    if (!IsInstance()) return;
    try {
        Configure();
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
}

void AudioManager::Configure() {
    // A bank already set is kept, so enabling again rebuilds the map without loading anew.
    if (!audioConfig) audioConfig = pathConfigs.empty() ? SoundBank::Default() : SoundBank::Load(pathConfigs);
    dicClips.clear();
    if (audioConfig) {
        for (const AudioData& data : audioConfig->audioConfigs) {
            // Entries without a clip are passed over, so a later entry of the same type can still
            // supply one.
            if (data.clip) dicClips.emplace(data.audioType, data.clip);  // the first of a type stays
        }
        // A clip already on the music player takes precedence over the bank's.
        if (sourceBackground && !sourceBackground->clip) sourceBackground->clip = audioConfig->backgroundMusic;
    } else {
        Log::Error("Missing audio configs :{0}", pathConfigs);
    }
    // Without a settings asset the flags keep their values; isMute starts as true, so the play
    // methods then do nothing until it is cleared.
    if (const KestrelConfig* config = KestrelConfig::Of(world())) {
        isMute = config->IS_MUTE;
        IsMuteMusic = config->IS_MUTE_MUSIC;
        IsMuteSound = config->IS_MUTE_SOUND;
    }
    const SettingsStore* store = world().GetService<SettingsStore>();
    // Only a stored 1 mutes; a missing store or key counts as unmuted. The calls are made either
    // way, so enabling again also lifts an earlier mute that is no longer stored.
    MuteSound(store && store->GetInt(IS_MUTE_SOUND, 0) == 1);
    MuteMusic(store && store->GetInt(IS_MUTE_MUSIC, 0) == 1);
}

void AudioManager::PlaySFX(AudioType type, float startTime) {
    // Tested before the lookup, so a missing clip is not logged while muted.
    if (isMute || IsMuteSound) return;
    auto it = dicClips.find(type);
    if (it == dicClips.end()) {
        Log::Error("oop,Missing audio clip :{0}", ToString(type));
        return;
    }
    if (!sourcefx) return;
    sourcefx->clip = it->second;
    sourcefx->time = startTime;
    sourcefx->Play();
}

void AudioManager::PlayOneShot(AudioType type) {
    if (isMute) return;
    auto it = dicClips.find(type);
    if (it == dicClips.end()) {
        Log::Error("oop,Missing audio clip :{0}", ToString(type));
        return;
    }
    if (sourcefx) sourcefx->PlayOneShot(it->second);
}

void AudioManager::PlayBackgoundMusic() {
    if (isMute || !sourceBackground) return;
    sourceBackground->loop = true;
    // Rewound, so each call starts the music from the beginning.
    sourceBackground->time = 0.0f;
    sourceBackground->Play();
}

std::shared_ptr<const AudioClip> AudioManager::GetAudioClip(AudioType type) const {
    auto it = dicClips.find(type);
    if (it != dicClips.end()) return it->second;
    Log::Error("Missing audio clip :{0}", ToString(type));
    return nullptr;
}

void AudioManager::MuteSound(bool mute) {
    if (sourcefx) sourcefx->mute = mute;
    AudioSystem::Of(world()).SetBusMuted(AudioBus::Effects, mute);
}

void AudioManager::MuteMusic(bool mute) {
    if (sourceBackground) sourceBackground->mute = mute;
    AudioSystem::Of(world()).SetBusMuted(AudioBus::Music, mute);
}

void AudioManager::MakePositional(AudioSource& source) {
    source.spatialBlend = 1.0f;
    const KestrelConfig* config = KestrelConfig::Of(source.world());
    // Supplies the distances when the source's world has no settings. Only the numbers are copied,
    // so this local need not outlive the call.
    const KestrelConfig defaults;
    source.minDistance = (config ? config : &defaults)->AUDIO_MIN_DISTANCE;
    source.maxDistance = (config ? config : &defaults)->AUDIO_MAX_DISTANCE;
}

}  // namespace kestrel
