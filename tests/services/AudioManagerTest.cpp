/*
 * Drives AudioManager against a silent device that records each play, so tests can ask which clip
 * started, with what parameters, and how loud its voice is now. Two kinds of muting are told
 * apart: global flags from KestrelConfig stop some plays from starting, while the player's
 * switches let a sound start and hold its volume at zero. Configuration and stored settings are
 * put in place before the manager is created, because it takes them up as it starts.
 */
#include "services/AudioManager.h"

#include "TempFolder.h"
#include "foundation/KestrelConfig.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "services/OnClickPlaySFX.h"
#include "services/SoundBank.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

std::shared_ptr<const AudioClip> Clip(const char* name) {
    return std::make_shared<const AudioClip>(name, 1000, std::vector<float>(1000, 0.5f));
}

// A client world with a silent device, its settings asset and persistent settings in a
// temporary folder.
class AudioManagerTest : public ::testing::Test {
protected:
    AudioManagerTest() {
        world.AddSystem<AudioSystem>(device);
        settings = &world.AddService<SettingsStore>(folder.path());
        asset.IS_MUTE = false;
    }

    // The configuration is copied into the world first, so changes to asset count only if made
    // before this call. The object stays inactive while audioConfig is set, otherwise the manager
    // would start without it. With no configs given, each AudioType still has to get a clip.
    AudioManager& Manager(std::shared_ptr<const AudioConfigs> configs = nullptr) {
        KestrelConfig::EnableCopy(world, asset);
        GameObject& object = world.CreateObject("AudioManager");
        object.SetActive(false);  // link the configuration before it is enabled
        auto& manager = object.AddComponent<AudioManager>();
        manager.audioConfig = std::move(configs);
        object.SetActive(true);
        return manager;
    }
    // Throws on an empty list, where back() would be undefined, and the exception fails the test.
    // Later plays move the result on, so tests copy the voice id before starting the next sound.
    const SilentAudioDevice::PlayRecord& Last() {
        if (device->plays().empty()) throw std::runtime_error("nothing played");
        return device->plays().back();
    }
    // Steps the world before reading, so a switch changed just now has had a frame to take effect.
    // A voice that is gone gives -1, which can't be mistaken for a muted one at 0.
    float LiveVolume(VoiceId voice) {
        world.Step(0.01f);
        const auto* v = device->Voice(voice);
        return v ? v->params.volume : -1.0f;
    }

    TempFolder folder;
    std::shared_ptr<SilentAudioDevice> device = std::make_shared<SilentAudioDevice>();
    World world;
    SettingsStore* settings = nullptr;
    KestrelConfig asset;
};

TEST_F(AudioManagerTest, PlaysEffectsFromTheirStartTimeAndOneShotsOverThem) {
    AudioManager& audio = Manager();
    ASSERT_EQ(audio.dicClips.size(), EnumInfo<AudioType>::members.size());
    audio.PlaySFX(AudioType::click, 0.01f);
    const VoiceId click = Last().voice;
    EXPECT_EQ(Last().clip, "click");
    EXPECT_EQ(Last().params.startTime, 0.01f);
    EXPECT_EQ(Last().params.volume, 1.0f);
    EXPECT_FALSE(Last().params.position.has_value());

    audio.PlayOneShot(AudioType::open_box_reward_coin);
    const VoiceId coin = Last().voice;
    EXPECT_EQ(Last().clip, "open_box_reward_coin");
    audio.PlaySFX(AudioType::open_box_break, 0.0f);
    EXPECT_FALSE(device->IsPlaying(click)) << "a new effect cuts the previous one";
    EXPECT_TRUE(device->IsPlaying(coin)) << "a one-shot plays on";
    EXPECT_EQ(audio.GetAudioClip(AudioType::bull), audio.dicClips.at(AudioType::bull));

    audio.PlayBackgoundMusic();
    EXPECT_EQ(Last().clip, "music");
    EXPECT_TRUE(Last().params.loop);
    EXPECT_EQ(Last().params.volume, AudioManager::kMusicVolume);
}

TEST_F(AudioManagerTest, TheGlobalMuteFlagsGateTheOperations) {
    struct Case {
        bool isMute, muteSound;
        bool sfx, oneShot, music;
    };
    // The flags don't act alike: IS_MUTE stops all three operations, IS_MUTE_SOUND only PlaySFX.
    // In the second row PlaySFX starts nothing and the count after PlayOneShot is 0 + 1 = 1.
    const Case cases[] = {
        {true, false, false, false, false},
        {false, true, false, true, true},
        {false, false, true, true, true},
    };
    for (const Case& c : cases) {
        asset.IS_MUTE = c.isMute;
        asset.IS_MUTE_SOUND = c.muteSound;
        AudioManager& audio = Manager();
        device->Clear();
        audio.PlaySFX(AudioType::dash, 0.0f);
        EXPECT_EQ(device->playCount(), c.sfx ? 1u : 0u) << "isMute " << c.isMute << " sound " << c.muteSound;
        audio.PlayOneShot(AudioType::dash);
        EXPECT_EQ(device->playCount(), (c.sfx ? 1u : 0u) + (c.oneShot ? 1u : 0u));
        device->Clear();
        audio.PlayBackgoundMusic();
        EXPECT_EQ(device->playCount(), c.music ? 1u : 0u);
        Destroy(audio.gameObject());
        world.Step(0.01f);
    }
}

TEST_F(AudioManagerTest, TheMuteSwitchIsOnUntilConfiguredOtherwise) {
    // This world has neither configuration nor settings store, so the manager keeps its own
    // default, which is muted, and both calls start nothing.
    World bare;
    bare.AddSystem<AudioSystem>(device);
    auto& audio = bare.CreateObject("AudioManager").AddComponent<AudioManager>();
    EXPECT_TRUE(audio.isMute);
    audio.PlaySFX(AudioType::click, 0.0f);
    audio.PlayBackgoundMusic();
    EXPECT_EQ(device->playCount(), 0u);
}

TEST_F(AudioManagerTest, StoredSwitchesMuteEffectsAndMusicIncludingPositionalSounds) {
    struct Case {
        int storedSound, storedMusic;
        bool effectsHeard, musicHeard;
    };
    // Only a stored 1 mutes: 2 in the last row counts as unmuted just like 0.
    const Case cases[] = {{0, 0, true, true}, {1, 0, false, true}, {0, 1, true, false}, {1, 1, false, false}, {2, 2, true, true}};
    for (const Case& c : cases) {
        settings->SetInt(AudioManager::IS_MUTE_SOUND, c.storedSound);
        settings->SetInt(AudioManager::IS_MUTE_MUSIC, c.storedMusic);
        AudioManager& audio = Manager();
        GameObject& gun = world.CreateObject("Gun");
        // A source outside the manager, to show that the effects switch reaches sounds the manager
        // didn't start.
        auto& shot = gun.AddComponent<AudioSource>();
        AudioManager::MakePositional(shot);
        world.CreateObject("Ears").AddComponent<AudioListener>();

        // Muted sounds still produce a play record, which is why Last() works in each row and the
        // difference shows only in the live volume.
        audio.PlaySFX(AudioType::click, 0.0f);
        const VoiceId click = Last().voice;
        audio.PlayBackgoundMusic();
        const VoiceId music = Last().voice;
        shot.clip = audio.GetAudioClip(AudioType::long_gun);
        shot.Play();
        const VoiceId bang = Last().voice;
        const std::string what = "stored " + std::to_string(c.storedSound) + "/" + std::to_string(c.storedMusic);
        EXPECT_EQ(LiveVolume(click) > 0.0f, c.effectsHeard) << what;
        EXPECT_EQ(LiveVolume(bang) > 0.0f, c.effectsHeard) << what;
        EXPECT_EQ(LiveVolume(music) > 0.0f, c.musicHeard) << what;
        Destroy(audio.gameObject());
        Destroy(gun);
        world.Step(0.01f);
    }
}

TEST_F(AudioManagerTest, SwitchesActOnPlayingSoundsAndLeaveTheStoredSettingsAlone) {
    AudioManager& audio = Manager();
    audio.PlayBackgoundMusic();
    const VoiceId music = Last().voice;
    audio.PlaySFX(AudioType::copo, 0.0f);
    const VoiceId effect = Last().voice;
    // The voice keeps running at volume 0 rather than being stopped, so switching music back on
    // restores the same voice to kMusicVolume.
    audio.MuteMusic(true);
    EXPECT_EQ(LiveVolume(music), 0.0f);
    EXPECT_GT(LiveVolume(effect), 0.0f);
    audio.MuteSound(true);
    EXPECT_EQ(LiveVolume(effect), 0.0f);
    audio.MuteMusic(false);
    EXPECT_EQ(LiveVolume(music), AudioManager::kMusicVolume);
    EXPECT_FALSE(settings->HasKey(AudioManager::IS_MUTE_SOUND));
    EXPECT_FALSE(settings->HasKey(AudioManager::IS_MUTE_MUSIC));
}

TEST_F(AudioManagerTest, AStoredSwitchIsReadBackByTheNextRunOfTheGame) {
    settings->SetInt(AudioManager::IS_MUTE_SOUND, 1);
    ASSERT_TRUE(settings->Save());

    // A second world with its own device and its own store on the same folder acts as a restart:
    // the switch can reach it only through what Save wrote.
    World next;
    auto nextDevice = std::make_shared<SilentAudioDevice>();
    next.AddSystem<AudioSystem>(nextDevice);
    next.AddService<SettingsStore>(folder.path());
    KestrelConfig::EnableCopy(next, asset);
    auto& audio = next.CreateObject("AudioManager").AddComponent<AudioManager>();
    audio.PlayOneShot(AudioType::pick_up);
    ASSERT_EQ(nextDevice->playCount(), 1u);
    EXPECT_EQ(nextDevice->plays().back().params.volume, 0.0f);
    EXPECT_TRUE(AudioSystem::Of(next).BusMuted(AudioBus::Effects));
    EXPECT_FALSE(AudioSystem::Of(next).BusMuted(AudioBus::Music));
}

TEST_F(AudioManagerTest, MissingClipsAreLoggedAndTheFirstClipOfATypeWins) {
    auto configs = std::make_shared<AudioConfigs>();
    const auto first = Clip("first"), second = Clip("second");
    // A null clip counts as missing, so dash is logged like bull, which has no entry at all.
    configs->audioConfigs = {{AudioType::click, first}, {AudioType::click, second}, {AudioType::dash, nullptr}};
    AudioManager& audio = Manager(configs);
    EXPECT_EQ(audio.GetAudioClip(AudioType::click), first);

    LogCapture log;
    audio.PlaySFX(AudioType::bull, 0.0f);
    audio.PlayOneShot(AudioType::dash);
    EXPECT_EQ(audio.GetAudioClip(AudioType::bull), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "oop,Missing audio clip :bull"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "oop,Missing audio clip :dash"), 1u);
    // PlaySFX and GetAudioClip for bull leave two messages in all, just one of them an error.
    EXPECT_EQ(log.Count("Missing audio clip :bull"), 2u);
    EXPECT_EQ(device->playCount(), 0u);
    audio.PlaySFX(AudioType::click, 0.0f);
    EXPECT_EQ(Last().clip, "first");
}

TEST_F(AudioManagerTest, MakePositionalUsesTheConfiguredDistances) {
    asset.AUDIO_MIN_DISTANCE = 2.0f;
    asset.AUDIO_MAX_DISTANCE = 30.0f;
    // MakePositional is static and finds the distances through the source's world, so the
    // configuration must be enabled there but no manager is needed.
    KestrelConfig::EnableCopy(world, asset);
    auto& source = world.CreateObject("Bomb").AddComponent<AudioSource>();
    AudioManager::MakePositional(source);
    EXPECT_EQ(source.spatialBlend, 1.0f);
    EXPECT_EQ(source.minDistance, 2.0f);
    EXPECT_EQ(source.maxDistance, 30.0f);
}

TEST_F(AudioManagerTest, AClickPlaysTheButtonsSoundAndAMissingButtonIsLogged) {
    Manager();
    GameObject& object = world.CreateObject("Shop");
    auto& button = object.AddComponent<Button>();
    // Button comes first because the component looks for it on its own object as it is added. The
    // end of the test shows the same moment without a button: an error is logged, with no step
    // needed.
    auto& sfx = object.AddComponent<OnClickPlaySFX>();
    EXPECT_EQ(sfx.button.get(), &button);
    button.onClick.Invoke();
    EXPECT_EQ(Last().clip, "click");
    // The start time is a float and 0.1 a double, which differ by about 1.5e-9, so an exact
    // comparison would fail.
    EXPECT_NEAR(Last().params.startTime, 0.1f, 1e-6f);

    // Once the sound component is gone the button stays quiet.
    Destroy(sfx);
    world.Step(0.01f);
    device->Clear();
    button.onClick.Invoke();
    EXPECT_EQ(device->playCount(), 0u);

    LogCapture log;
    world.CreateObject("Plain").AddComponent<OnClickPlaySFX>();
    EXPECT_EQ(log.Count(LogLevel::Error, "OnClickPlaySFX"), 1u);
}

}  // namespace
}  // namespace kestrel::test
