/*
 * Plays clips through AudioSource components into a SilentAudioDevice and checks what reached the
 * device. A Play or PlayOneShot call works out volume and pan from the source, the active listener
 * and the bus, and the device records them under a voice id. Later changes to a source, listener
 * or bus reach voices already playing when the world steps, so the tests call Step before reading
 * a voice again. Expected volumes come from Spatializer::Attenuation with the same near and far
 * distances as the fixture's sources.
 */
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/audio/Spatializer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// At 1000 samples per second the sample count is the length in milliseconds: 0.5 s gives 500
// samples. The content is a constant, as the tests look only at the parameters and the length.
std::shared_ptr<const AudioClip> Clip(const char* name, float seconds) {
    return std::make_shared<const AudioClip>(name, 1000, std::vector<float>(std::size_t(seconds * 1000), 0.25f));
}

class AudioSourceTest : public ::testing::Test {
protected:
    // The system is added with the test's device before any source exists; a world left to itself
    // gets a silent device of its own, which the tests here could not look into through the device
    // member.
    AudioSourceTest() {
        world.AddSystem<AudioSystem>(device);
        ears = &world.CreateObject("Ears").AddComponent<AudioListener>();
    }

    // Fully positional, full volume up to 0.5 units and silent from 50.
    AudioSource& Positional(glm::vec3 at, float seconds = 1.0f) {
        GameObject& object = world.CreateObject("Gun");
        object.transform().SetPosition(at);
        auto& source = object.AddComponent<AudioSource>();
        source.clip = Clip("bang", seconds);
        source.spatialBlend = 1.0f;
        source.minDistance = 0.5f;
        source.maxDistance = 50.0f;
        return source;
    }
    // Throws when the voice has ended, so a check through this helper also proves that the voice
    // is still playing.
    const SilentAudioDevice::VoiceState& Voice(VoiceId id) {
        const auto* state = device->Voice(id);
        if (!state) throw std::runtime_error("voice is not playing");
        return *state;
    }

    // Declared before world, so it exists when the constructor passes it on and this reference is
    // released only after the world is gone.
    std::shared_ptr<SilentAudioDevice> device = std::make_shared<SilentAudioDevice>();
    World world;
    AudioListener* ears = nullptr;
};

TEST_F(AudioSourceTest, APositionalSoundIsAttenuatedAndPannedAndFollowsTheSourceAndListener) {
    AudioSource& source = Positional({10, 0, 0});
    source.Play();
    ASSERT_EQ(device->plays().size(), 1u);
    // This reference into the play record stays usable because the test makes no further Play
    // call, which could move the entries. It keeps the values from the start of the play; Voice()
    // gives the current ones.
    const auto& played = device->plays().back();
    EXPECT_EQ(played.clip, "bang");
    // At distance 10 this is 0.5/10 * 40/49.5, about 0.04.
    EXPECT_NEAR(played.params.volume, Spatializer::Attenuation(10.0f, 0.5f, 50.0f), 1e-6f);
    EXPECT_NEAR(played.params.pan, 1.0f, 1e-5f);
    ASSERT_TRUE(played.params.position.has_value());
    EXPECT_EQ(played.params.position->x, 10.0f);

    // The source walks to the listener's left: the playing voice follows after the frame.
    source.transform().SetPosition({-2, 0, 0});
    world.Step(0.01f);
    EXPECT_NEAR(Voice(played.voice).params.pan, -1.0f, 1e-5f);
    EXPECT_NEAR(Voice(played.voice).params.volume, Spatializer::Attenuation(2.0f, 0.5f, 50.0f), 1e-6f);

    // The listener turns to face +x (its right is now -z) and moves on top of the source.
    ears->transform().SetEulerAngles({0, 90, 0});
    ears->transform().SetPosition({-2, 0, 3});
    world.Step(0.01f);
    // The source lies 3 units along -z from the listener, which is now its right-hand side, so the
    // pan is 1 and the volume is that of distance 3.
    EXPECT_NEAR(Voice(played.voice).params.pan, 1.0f, 1e-4f);
    EXPECT_NEAR(Voice(played.voice).params.volume, Spatializer::Attenuation(3.0f, 0.5f, 50.0f), 1e-5f);

    // Beyond the far distance it is silent but keeps playing.
    source.transform().SetPosition({100, 0, 0});
    world.Step(0.01f);
    EXPECT_EQ(Voice(played.voice).params.volume, 0.0f);
}

TEST_F(AudioSourceTest, FlatSourcesIgnorePositionAndMuteSilencesPlayingVoicesUntilUnmuted) {
    AudioSource& source = Positional({40, 0, 0});
    source.spatialBlend = 0.0f;
    source.volume = 0.5f;
    source.loop = true;
    source.Play();
    const VoiceId voice = device->plays().back().voice;
    // At 40 units a positional source would be almost silent; with spatialBlend 0 the source's own
    // volume passes through unchanged and the pan stays centred.
    EXPECT_EQ(device->plays().back().params.volume, 0.5f);
    EXPECT_EQ(device->plays().back().params.pan, 0.0f);
    EXPECT_TRUE(device->plays().back().params.loop);

    source.mute = true;
    world.Step(0.01f);
    EXPECT_EQ(Voice(voice).params.volume, 0.0f);
    source.mute = false;
    world.Step(0.01f);
    EXPECT_EQ(Voice(voice).params.volume, 0.5f);
    // A loop outlives its clip.
    for (int i = 0; i < 30; ++i) world.Step(0.1f);
    // 3 s have passed on a 1 s clip.
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioSourceTest, PlayCutsThePreviousVoiceWhileOneShotsPlayOverIt) {
    AudioSource& source = Positional({1, 0, 0});
    source.Play();
    const VoiceId first = device->plays().back().voice;
    source.PlayOneShot(Clip("extra", 1.0f));
    const VoiceId extra = device->plays().back().voice;
    // time is where the next Play starts in the clip; the voice already playing is not moved.
    source.time = 0.25f;
    source.Play();
    const VoiceId second = device->plays().back().voice;
    EXPECT_FALSE(device->IsPlaying(first));
    EXPECT_TRUE(device->IsPlaying(extra));
    EXPECT_TRUE(device->IsPlaying(second));
    EXPECT_EQ(device->plays().back().params.startTime, 0.25f);

    // Non-looping voices end with their clip (0.75 s left of the second, 1 s of the extra).
    for (int i = 0; i < 8; ++i) world.Step(0.1f);
    // After 0.8 s the second voice is over, while the one-shot has 0.2 s left. isPlaying covers
    // only the voice started by Play; isPlayingAny counts one-shots too.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPlayingAny());
    for (int i = 0; i < 3; ++i) world.Step(0.1f);
    EXPECT_FALSE(source.isPlayingAny());

    // A start past the clip's end plays nothing.
    source.time = 5.0f;
    source.Play();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsItsVoicesAndAnInactiveSourceDoesNotPlay) {
    AudioSource& source = Positional({1, 0, 0});
    source.Play();
    source.PlayOneShot(Clip("extra", 1.0f));
    ASSERT_EQ(device->PlayingVoices().size(), 2u);
    source.gameObject().SetActive(false);
    EXPECT_TRUE(device->PlayingVoices().empty());
    source.Play();
    // Still the two plays from before: the call on the inactive object never reached the device.
    EXPECT_EQ(device->playCount(), 2u);
}

TEST_F(AudioSourceTest, TheLatestEnabledListenerHearsAndWithoutOnePositionalSoundIsSilent) {
    auto& hero = world.CreateObject("Hero").AddComponent<AudioListener>();
    hero.transform().SetPosition({20, 0, 0});
    AudioSource& source = Positional({10, 0, 0});
    source.Play();
    // The hero's listener was created after the fixture's and wins. It stands at x = 20 and the
    // source at x = 10, so the sound comes from its left. No frame is stepped here: Play itself
    // looks up the listener.
    EXPECT_NEAR(device->plays().back().params.pan, -1.0f, 1e-5f);  // heard from the hero
    hero.gameObject().SetActive(false);
    source.Play();
    EXPECT_NEAR(device->plays().back().params.pan, 1.0f, 1e-5f);  // the camera's listener again
    ears->SetEnabled(false);
    source.Play();
    // With no enabled listener the play still reaches the device, but at volume 0.
    EXPECT_EQ(device->plays().back().params.volume, 0.0f);
}

TEST_F(AudioSourceTest, BusSwitchesSilenceEverySourceOfTheirBusOnly) {
    AudioSource& gun = Positional({1, 0, 0});
    // Left at the default spatial settings, the music is not attenuated and plays at volume 1.
    AudioSource& music = world.CreateObject("Music").AddComponent<AudioSource>();
    music.clip = Clip("tune", 2.0f);
    music.bus = AudioBus::Music;
    gun.Play();
    const VoiceId shot = device->plays().back().voice;
    music.Play();
    const VoiceId tune = device->plays().back().voice;
    AudioSystem& audio = *world.GetSystem<AudioSystem>();

    // The gun never sets a bus and is silenced by this, so Effects is where a source belongs
    // unless told otherwise.
    audio.SetBusMuted(AudioBus::Effects, true);
    world.Step(0.01f);
    EXPECT_EQ(Voice(shot).params.volume, 0.0f);
    EXPECT_EQ(Voice(tune).params.volume, 1.0f);
    gun.PlayOneShot(Clip("extra", 0.5f));
    // A sound started while its bus is muted is silent from the start, without waiting for a step.
    EXPECT_EQ(device->plays().back().params.volume, 0.0f);

    audio.SetBusMuted(AudioBus::Effects, false);
    audio.SetBusVolume(AudioBus::Music, 0.25f);
    world.Step(0.01f);
    EXPECT_NEAR(Voice(shot).params.volume, Spatializer::Attenuation(1.0f, 0.5f, 50.0f), 1e-6f);
    EXPECT_EQ(Voice(tune).params.volume, 0.25f);
}

// No AudioSystem is added here; using an AudioSource is enough for the world to have one.
TEST(AudioSystem, AWorldWithoutADeviceGetsASilentOne) {
    World world;
    auto& source = world.CreateObject("S").AddComponent<AudioSource>();
    source.clip = Clip("c", 0.5f);
    source.Play();
    AudioSystem* system = world.GetSystem<AudioSystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->device().silent());
    EXPECT_TRUE(source.isPlaying());
}

}  // namespace
}  // namespace kestrel::test
