/*
 * Mixes tones and noise into one buffer of float samples and turns the result into a clip. Tone
 * and Noise each map their times to sample positions through Index, shape their samples with
 * Envelope::At and add to what is already there, so layers may overlap. Build works on a copy, so
 * more layers can be added afterwards and another clip built.
 */
#include "platform/audio/Synth.h"

#include "platform/base/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kestrel {

// The release multiplies whatever level the attack or decay has reached, so the two may overlap in
// a short layer. With the default values, t = 0.105 is one decay constant after the attack and
// gives about 0.37.
float Envelope::At(float t, float duration) const {
    if (t < 0.0f || t >= duration) return 0.0f;
    float level;
    if (attack > 0.0f && t < attack) {
        level = t / attack;
    } else {
        float after = t - std::max(attack, 0.0f);
        level = decay > 0.0f ? sustain + (1.0f - sustain) * std::exp(-after / decay) : sustain;
    }
    float left = duration - t;
    if (release > 0.0f && left < release) level *= left / release;
    return level;
}

Synth::Synth(int sampleRate, float seconds) : sampleRate_(sampleRate) {
    if (sampleRate <= 0 || !(seconds > 0.0f)) throw std::invalid_argument("synth needs a positive rate and length");
    buffer_.assign(static_cast<std::size_t>(std::ceil(seconds * float(sampleRate))), 0.0f);
}

// Clamped to the buffer size, so a layer that runs past the end is cut there instead of writing
// outside.
std::size_t Synth::Index(float seconds) const {
    if (!(seconds > 0.0f)) return 0;
    return std::min(buffer_.size(), static_cast<std::size_t>(seconds * float(sampleRate_)));
}

Synth& Synth::Tone(float start, float duration, float startHz, float endHz, float amplitude, Waveform wave,
                   Envelope envelope) {
    const std::size_t first = Index(start), last = Index(start + duration);
    const double rate = sampleRate_;
    // A glide needs two positive frequencies; otherwise the tone stays at startHz. From 220 to 880
    // Hz the ratio is 4, so halfway through the pitch is 440 Hz.
    const double ratio = startHz > 0.0f && endHz > 0.0f ? double(endHz) / double(startHz) : 1.0;
    double phase = 0.0;  // in cycles
    for (std::size_t i = first; i < last; ++i) {
        const float t = float(double(i - first) / rate);
        const double hz = startHz * std::pow(ratio, double(t) / double(duration));
        const double p = phase - std::floor(phase);
        float v = 0.0f;
        switch (wave) {
            case Waveform::Sine: v = float(std::sin(2.0 * std::numbers::pi * p)); break;
            case Waveform::Square: v = p < 0.5 ? 1.0f : -1.0f; break;
            case Waveform::Triangle: v = float(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p); break;
            case Waveform::Saw: v = float(2.0 * p - 1.0); break;
        }
        buffer_[i] += amplitude * envelope.At(t, duration) * v;
        // Summing the phase sample by sample keeps the wave continuous while the frequency
        // changes.
        phase += hz / rate;
    }
    return *this;
}

Synth& Synth::Noise(float start, float duration, float amplitude, Envelope envelope, float cutoffStartHz,
                    float cutoffEndHz, std::uint64_t seed) {
    const std::size_t first = Index(start), last = Index(start + duration);
    if (last <= first) return *this;
    Random random(seed);
    // The layer is built apart from the mix because its peak must be known before it can be
    // scaled.
    std::vector<float> layer(last - first);
    float y = 0.0f;
    for (std::size_t i = 0; i < layer.size(); ++i) {
        const float t = float(i) / float(sampleRate_);
        const float white = random.Range(-1.0f, 1.0f);
        const float cutoff = cutoffStartHz + (cutoffEndHz - cutoffStartHz) * (t / duration);
        if (cutoff > 0.0f) {
            // The filter's step towards the new sample: near 0 for a low cutoff (dull), near 1 for
            // a high one.
            const float alpha = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / float(sampleRate_));
            y += alpha * (white - y);
        } else {
            y = white;
        }
        layer[i] = y * envelope.At(t, duration);
    }
    float peak = 0.0f;
    for (float s : layer) peak = std::max(peak, std::fabs(s));
    if (peak <= 0.0f) return *this;
    for (std::size_t i = 0; i < layer.size(); ++i) buffer_[first + i] += layer[i] * (amplitude / peak);
    return *this;
}

std::shared_ptr<const AudioClip> Synth::Build(std::string name, float peak) const {
    std::vector<float> out = buffer_;
    float current = 0.0f;
    for (float s : out) current = std::max(current, std::fabs(s));
    if (current > 0.0f) {
        // A mix peaking at 1.6 with a target of 0.8 is halved. Quiet mixes are raised the same
        // way, so layer amplitudes matter only relative to each other.
        const float scale = std::clamp(peak, 0.0f, 1.0f) / current;
        for (float& s : out) s *= scale;
    }
    return std::make_shared<const AudioClip>(std::move(name), sampleRate_, std::move(out));
}

}  // namespace kestrel
