/*
 * Builds the game's sounds as clips in memory, with no file read. Load answers one known path by
 * handing over to Default, which runs Synthesize once and keeps the result; Synthesize calls Make
 * for each member of the AudioType enum and then MakeMusic. Make and MakeMusic work alike: they
 * size a Synth for the clip, layer tones and noise on it at set times, and build a clip with a
 * name and a peak level. The finished bank is shared and const, so callers hold the same data and
 * cannot alter it.
 */
#include "services/SoundBank.h"

#include "foundation/EnumNames.h"
#include "platform/audio/Synth.h"

#include <cmath>
#include <mutex>

namespace kestrel {

namespace {

// A note's frequency: semitones from A4 (440 Hz).
float Note(int semitonesFromA4) {
    // Twelve semitones double the frequency: 12 gives 880 Hz, 3 gives about 523 Hz and -9 about
    // 262 Hz. The division must be done in floats; in whole numbers, 3 / 12 would be 0 and the
    // note would stay at 440 Hz.
    return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f);
}

// These envelopes are shared, so a change to one is heard in several sounds. kHit, for example,
// shapes the click, the box drop and break, both guns and the pulse of the music.
constexpr Envelope kPluck{0.002f, 0.05f, 0.0f, 0.01f};
constexpr Envelope kBell{0.003f, 0.25f, 0.0f, 0.03f};
constexpr Envelope kHit{0.001f, 0.08f, 0.0f, 0.02f};
constexpr Envelope kSwell{0.12f, 0.3f, 0.6f, 0.2f};

}  // namespace

// Turns one type into a clip by picking its recipe in the switch. Times and lengths are in seconds
// and do not depend on the rate, so a recipe keeps its timing at another sample rate.
std::shared_ptr<const AudioClip> SoundBank::Make(AudioType type, int rate) {
    const std::string name = std::string(MemberName(type));
    if (name.empty()) return nullptr;
    // Adding the enum's number gives each type its own noise seed, and the same one on every run.
    // Renumbering the enum therefore changes the seeds of the noisy sounds.
    const std::uint64_t seed = 0x5eed0000u + ToUnderlying(type);
    // There is no default case: a member added to the enum without a recipe here drops out of the
    // switch and gets null.
    switch (type) {
        case AudioType::click: {
            // Buttons start it 0.1 s in: a soft tick before, the click itself from there.
            Synth s(rate, 0.16f);
            // The tick is over at 0.03 s, which leaves a gap before the click proper at 0.1 s.
            s.Tone(0.0f, 0.03f, 1200.0f, 1000.0f, 0.15f, Waveform::Triangle,
                   Envelope{0.001f, 0.01f, 0.0f, 0.005f});
            // This start must stay in step with the default AudioTime of OnClickPlaySFX, also 0.1
            // s. Moved earlier, the click would lose its beginning when a button plays it.
            s.Tone(0.1f, 0.05f, 1800.0f, 1400.0f, 0.6f, Waveform::Square,
                   Envelope{0.001f, 0.012f, 0.0f, 0.005f});
            s.Noise(0.1f, 0.015f, 0.2f, kHit, 6000.0f, 3000.0f, seed);
            return s.Build(name, kPeak);
        }
        case AudioType::open_box_drop: {  // a heavy thud
            Synth s(rate, 0.35f);
            s.Tone(0.0f, 0.3f, 130.0f, 45.0f, 0.9f, Waveform::Sine, Envelope{0.002f, 0.1f, 0.0f, 0.05f});
            s.Noise(0.0f, 0.2f, 0.4f, kHit, 900.0f, 150.0f, seed);
            return s.Build(name, kPeak);
        }
        case AudioType::open_box_shake: {  // three rattles
            Synth s(rate, 0.3f);
            for (int i = 0; i < 3; ++i) {
                // The rattles start at 0, 0.08 and 0.16 s, and the last burst ends at 0.22 s,
                // inside the 0.3 s clip. Adding i to the seed gives each burst a seed of its own.
                s.Noise(0.08f * float(i), 0.06f, 0.7f, Envelope{0.002f, 0.02f, 0.0f, 0.01f}, 3500.0f, 2500.0f,
                        seed + i);
                s.Tone(0.08f * float(i), 0.05f, 420.0f, 380.0f, 0.25f, Waveform::Triangle, kPluck);
            }
            return s.Build(name, kPeak);
        }
        case AudioType::open_box_break: {  // a crack and falling pieces
            Synth s(rate, 0.5f);
            s.Noise(0.0f, 0.45f, 0.8f, Envelope{0.001f, 0.12f, 0.0f, 0.05f}, 0.0f, 800.0f, seed);
            s.Tone(0.0f, 0.25f, 320.0f, 90.0f, 0.5f, Waveform::Saw, kHit);
            return s.Build(name, kPeak);
        }
        case AudioType::open_box_reward_hero: {  // a rising fanfare
            Synth s(rate, 0.75f);
            const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
            for (int i = 0; i < 4; ++i) {
                // Each note is shortened by its own start time, so all four end together at 0.75
                // s: the last starts at 0.36 s and lasts 0.39 s.
                s.Tone(0.12f * float(i), 0.75f - 0.12f * float(i), Note(notes[i]), Note(notes[i]), 0.35f,
                       Waveform::Triangle, Envelope{0.005f, 0.3f, 0.2f, 0.08f});
            }
            return s.Build(name, kPeak);
        }
        case AudioType::open_box_reward_hero_card: {  // a two-note chime
            Synth s(rate, 0.45f);
            s.Tone(0.0f, 0.45f, Note(12), Note(12), 0.5f, Waveform::Sine, kBell);
            // Seven semitones, a fifth, above the first note. It starts 0.1 s later and is 0.1 s
            // shorter, so both end with the clip.
            s.Tone(0.1f, 0.35f, Note(19), Note(19), 0.4f, Waveform::Sine, kBell);
            return s.Build(name, kPeak);
        }
        case AudioType::open_box_reward_coin: {  // a coin: two quick square notes
            Synth s(rate, 0.3f);
            s.Tone(0.0f, 0.07f, Note(14), Note(14), 0.4f, Waveform::Square,
                   Envelope{0.001f, 0.2f, 0.5f, 0.01f});
            // Starts exactly where the first note stops, and 0.07 + 0.23 fills the 0.3 s clip.
            s.Tone(0.07f, 0.23f, Note(19), Note(19), 0.4f, Waveform::Square,
                   Envelope{0.001f, 0.1f, 0.0f, 0.03f});
            return s.Build(name, kPeak);
        }
        case AudioType::open_box_reward_gem: {  // a sparkle
            Synth s(rate, 0.5f);
            s.Tone(0.0f, 0.5f, Note(22), Note(27), 0.4f, Waveform::Sine, kBell);
            s.Tone(0.06f, 0.3f, Note(31), Note(34), 0.25f, Waveform::Sine, kPluck);
            s.Tone(0.14f, 0.3f, Note(34), Note(39), 0.2f, Waveform::Sine, kPluck);
            return s.Build(name, kPeak);
        }
        case AudioType::open_box_sumary: {  // a held major chord
            Synth s(rate, 0.9f);
            // The semitones are C4, E4, G4 and C5. At 0.25 each, the four voices add up to 1.0 at
            // most.
            for (int semis : {-9, -5, -2, 3})
                s.Tone(0.0f, 0.9f, Note(semis), Note(semis), 0.25f, Waveform::Triangle, kSwell);
            return s.Build(name, kPeak);
        }
        case AudioType::bomb_explosion: {  // a long rumbling blast
            Synth s(rate, 1.2f);
            s.Noise(0.0f, 1.2f, 0.9f, Envelope{0.002f, 0.35f, 0.0f, 0.2f}, 2500.0f, 120.0f, seed);
            s.Tone(0.0f, 0.8f, 70.0f, 28.0f, 0.8f, Waveform::Sine, Envelope{0.002f, 0.3f, 0.0f, 0.1f});
            return s.Build(name, kPeak);
        }
        case AudioType::short_gun: {  // a shotgun: a wide, dull bang
            Synth s(rate, 0.4f);
            s.Noise(0.0f, 0.4f, 0.9f, Envelope{0.001f, 0.08f, 0.0f, 0.05f}, 5000.0f, 400.0f, seed);
            s.Tone(0.0f, 0.2f, 160.0f, 60.0f, 0.6f, Waveform::Sine, kHit);
            return s.Build(name, kPeak);
        }
        case AudioType::long_gun: {  // a rifle: a short, bright crack
            Synth s(rate, 0.22f);
            s.Noise(0.0f, 0.2f, 0.8f, Envelope{0.0005f, 0.03f, 0.0f, 0.02f}, 0.0f, 2000.0f, seed);
            s.Tone(0.0f, 0.09f, 1100.0f, 220.0f, 0.4f, Waveform::Square, kHit);
            return s.Build(name, kPeak);
        }
        case AudioType::pick_up: {  // a quick rising blip
            Synth s(rate, 0.2f);
            s.Tone(0.0f, 0.12f, Note(0), Note(12), 0.5f, Waveform::Sine,
                   Envelope{0.003f, 0.08f, 0.3f, 0.02f});
            // Enters at 0.08 s, while the first tone is still rising until 0.12 s, so the two
            // overlap without a gap; it ends at 0.2 s with the clip.
            s.Tone(0.08f, 0.12f, Note(19), Note(19), 0.35f, Waveform::Sine, kPluck);
            return s.Build(name, kPeak);
        }
        case AudioType::throw_bomb: {  // a swelling whoosh
            Synth s(rate, 0.4f);
            s.Noise(0.0f, 0.4f, 0.8f, Envelope{0.15f, 0.2f, 0.3f, 0.1f}, 300.0f, 1800.0f, seed);
            return s.Build(name, kPeak);
        }
        case AudioType::dash: {  // a fast whoosh with a rising buzz
            Synth s(rate, 0.3f);
            s.Noise(0.0f, 0.3f, 0.8f, Envelope{0.02f, 0.12f, 0.0f, 0.05f}, 2500.0f, 400.0f, seed);
            s.Tone(0.0f, 0.25f, 200.0f, 700.0f, 0.2f, Waveform::Saw, Envelope{0.02f, 0.1f, 0.0f, 0.05f});
            return s.Build(name, kPeak);
        }
        case AudioType::bull: {  // a growling charge
            Synth s(rate, 0.6f);
            s.Tone(0.0f, 0.6f, 95.0f, 65.0f, 0.6f, Waveform::Saw, Envelope{0.03f, 0.3f, 0.3f, 0.1f});
            s.Noise(0.0f, 0.5f, 0.3f, Envelope{0.05f, 0.2f, 0.2f, 0.1f}, 600.0f, 300.0f, seed);
            return s.Build(name, kPeak);
        }
        case AudioType::copo: {  // a magic shimmer
            Synth s(rate, 0.5f);
            s.Tone(0.0f, 0.5f, Note(7), Note(14), 0.4f, Waveform::Sine, Envelope{0.01f, 0.2f, 0.3f, 0.1f});
            // Climbs seven semitones like the first voice, but from the note where that one ends.
            // The later start and shorter length make both finish at 0.5 s.
            s.Tone(0.05f, 0.45f, Note(14), Note(21), 0.3f, Waveform::Triangle,
                   Envelope{0.01f, 0.2f, 0.2f, 0.1f});
            return s.Build(name, kPeak);
        }
        case AudioType::smash_long: {  // a ground slam with debris
            Synth s(rate, 0.8f);
            s.Tone(0.0f, 0.7f, 100.0f, 32.0f, 0.9f, Waveform::Sine, Envelope{0.001f, 0.25f, 0.0f, 0.1f});
            s.Noise(0.0f, 0.6f, 0.6f, Envelope{0.001f, 0.15f, 0.0f, 0.1f}, 1200.0f, 80.0f, seed);
            // The debris comes in 0.15 s after the slam and uses the next seed, so that it does
            // not run on the same seed as the burst above.
            s.Noise(0.15f, 0.4f, 0.2f, Envelope{0.01f, 0.1f, 0.0f, 0.1f}, 4000.0f, 2000.0f, seed + 1);
            return s.Build(name, kPeak);
        }
        case AudioType::smash: {  // a heavy pound with a short rumble
            Synth s(rate, 0.6f);
            s.Tone(0.0f, 0.5f, 80.0f, 30.0f, 1.0f, Waveform::Sine, Envelope{0.001f, 0.2f, 0.0f, 0.08f});
            s.Noise(0.0f, 0.45f, 0.5f, Envelope{0.001f, 0.1f, 0.0f, 0.1f}, 900.0f, 60.0f, seed);
            return s.Build(name, kPeak);
        }
        case AudioType::immortal: {  // a bright rising shield hum
            Synth s(rate, 0.6f);
            s.Tone(0.0f, 0.6f, Note(3), Note(15), 0.35f, Waveform::Triangle,
                   Envelope{0.02f, 0.25f, 0.4f, 0.1f});
            // Both voices rise by one octave over the same time, so they stay seven semitones
            // apart all the way.
            s.Tone(0.0f, 0.6f, Note(10), Note(22), 0.25f, Waveform::Sine, Envelope{0.02f, 0.25f, 0.4f, 0.1f});
            return s.Build(name, kPeak);
        }
        case AudioType::healing: {  // three soft rising chimes
            Synth s(rate, 0.7f);
            const int notes[] = {12, 16, 19};
            // The chimes start 0.12 s apart but last 0.45 s, so they ring over each other; the
            // last ends at 0.69 s, just inside the clip.
            for (int i = 0; i < 3; ++i)
                s.Tone(0.12f * float(i), 0.45f, Note(notes[i]), Note(notes[i]), 0.35f, Waveform::Sine, kBell);
            return s.Build(name, kPeak);
        }
    }
    return nullptr;
}

std::shared_ptr<const AudioClip> SoundBank::MakeMusic(int rate) {
    // Eight seconds at 120 beats a minute: a bass line, a pulse and a short tune. Every note
    // ends inside the loop, so the seam is clean.
    const float beat = 0.5f;
    Synth s(rate, 16.0f * beat);
    const int roots[] = {-21, -16, -19, -14};  // C3 F3 D3 G3, one bar each
    for (int bar = 0; bar < 4; ++bar) {
        for (int b = 0; b < 4; ++b) {
            const float t = float(bar * 4 + b) * beat;
            // Odd beats play a fifth above the root, so the bass alternates: the first bar goes
            // C3, G3, C3, G3.
            const int root = roots[bar] + (b % 2 ? 7 : 0);
            // At nine tenths of a beat a bass note lasts 0.45 s. The last one starts at 7.5 s and
            // ends at 7.95 s, before the loop point.
            s.Tone(t, beat * 0.9f, Note(root), Note(root), 0.35f, Waveform::Triangle,
                   Envelope{0.005f, 0.2f, 0.4f, 0.05f});
            s.Noise(t, 0.05f, 0.08f, kHit, 8000.0f, 6000.0f, 0x6d75u + std::uint64_t(bar * 4 + b));
        }
    }
    const int tune[] = {3, 7, 10, 7, 5, 8, 12, 8, 5, 10, 14, 10, 7, 10, 15, 14};
    for (int i = 0; i < 16; ++i) {
        // The tune falls between the bass notes, a quarter of a second after each beat. Its last
        // note starts at 7.75 s and ends at 7.975 s; a longer one could cross the loop's end.
        s.Tone(float(i) * beat + 0.25f, beat * 0.45f, Note(tune[i]), Note(tune[i]), 0.18f, Waveform::Square,
               Envelope{0.005f, 0.08f, 0.3f, 0.03f});
    }
    // The peak is 0.6 against kPeak's 0.8 for the effects, which keeps the music below them.
    return s.Build("music", 0.6f);
}

// Does the whole synthesis again on each call and returns a fresh bank; Default is the cached way
// in. A type for which Make returns null still gets its entry, with a null clip.
AudioConfigs SoundBank::Synthesize(int sampleRate) {
    AudioConfigs configs;
    for (const auto& [type, name] : EnumInfo<AudioType>::members)
        configs.audioConfigs.push_back({type, Make(type, sampleRate)});
    configs.backgroundMusic = MakeMusic(sampleRate);
    return configs;
}

std::shared_ptr<const AudioConfigs> SoundBank::Default() {
    static std::once_flag once;
    static std::shared_ptr<const AudioConfigs> bank;
    // call_once makes threads that arrive together wait for a single build, so none of them sees a
    // half-filled bank. The first caller pays for the synthesis.
    std::call_once(once, [] { bank = std::make_shared<const AudioConfigs>(Synthesize()); });
    return bank;
}

std::shared_ptr<const AudioConfigs> SoundBank::Load(std::string_view path) {
    // The path must match exactly, including case. The first match also triggers the build in
    // Default.
    if (path == kResourcePath) return Default();
    return nullptr;
}

}  // namespace kestrel
