#pragma once
// Builds short sounds from oscillators, filtered noise and envelopes, so the game has
// sound without asset files. Every layer is mixed into one buffer; Build scales the
// result to a chosen peak. Noise comes from a seeded generator: the same calls give the
// same samples on every machine.
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

enum class Waveform { Sine, Square, Triangle, Saw };

// Level over a layer's own time: a linear attack to 1, an exponential fall towards
// `sustain` with time constant `decay`, and a linear release to 0 over the last
// `release` seconds (so layers end without a click).
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.0f;
    float release = 0.01f;

    float At(float t, float duration) const;
};

class Synth {
public:
    Synth(int sampleRate, float seconds);

    // A tone from `startHz` to `endHz` (an exponential glide) in [start, start + duration).
    Synth& Tone(float start, float duration, float startHz, float endHz, float amplitude, Waveform wave,
                Envelope envelope = {});
    // Noise through a one-pole low-pass whose cutoff glides from `cutoffStartHz` to
    // `cutoffEndHz` (0 keeps it white); scaled so its own peak is `amplitude`.
    Synth& Noise(float start, float duration, float amplitude, Envelope envelope, float cutoffStartHz,
                 float cutoffEndHz, std::uint64_t seed);

    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return buffer_; }

    // The mix scaled to `peak` (a silent mix stays silent).
    std::shared_ptr<const AudioClip> Build(std::string name, float peak = 0.8f) const;

private:
    std::size_t Index(float seconds) const;

    int sampleRate_;
    std::vector<float> buffer_;
};

}  // namespace kestrel
