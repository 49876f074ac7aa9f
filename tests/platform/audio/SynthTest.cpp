/*
 * Renders tones and noise into sample buffers and measures the result: pitch by counting sign
 * changes, loudness by the peak, and smoothness by the steps between neighbouring samples.
 */
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {
namespace {

// Counts sign changes between neighbours within [from, to); to must not exceed the size. Zero
// counts as positive. A sine crosses twice per cycle, so 440 Hz over 1 s gives about 880.
int ZeroCrossings(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) ++crossings;
    }
    return crossings;
}

TEST(Synth, ToneHasItsPitchAndBuildScalesToThePeak) {
    Synth synth(8000, 1.0f);
    synth.Tone(0.0f, 1.0f, 440.0f, 440.0f, 0.3f, Waveform::Sine, Envelope{0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(ZeroCrossings(synth.samples(), 0, 8000), 880, 2);
    auto clip = synth.Build("a", 0.6f);
    // The tone was made at level 0.3; Build scales it so that the peak is 0.6.
    EXPECT_NEAR(clip->peak(), 0.6f, 1e-4f);
    EXPECT_EQ(clip->sampleRate(), 8000);
    EXPECT_NEAR(clip->length(), 1.0f, 1e-3f);

    // A glide ends at its end pitch.
    Synth glide(8000, 1.0f);
    glide.Tone(0.0f, 1.0f, 200.0f, 800.0f, 0.5f, Waveform::Sine, Envelope{0.0f, 0.0f, 1.0f, 0.0f});
    const int early = ZeroCrossings(glide.samples(), 0, 800);
    const int late = ZeroCrossings(glide.samples(), 7200, 8000);
    // The pitch ratio between the two ends is 4, but each window spans a tenth of the glide and
    // averages over it, so the check asks for just over 3.
    EXPECT_GT(late, 3 * early);
}

TEST(Synth, EnvelopeRisesFallsAndEndsAtZero) {
    const Envelope e{0.01f, 0.05f, 0.2f, 0.02f};
    EXPECT_EQ(e.At(-0.1f, 1.0f), 0.0f);
    EXPECT_NEAR(e.At(0.005f, 1.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(e.At(0.01f, 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(e.At(0.5f, 1.0f), 0.2f, 1e-3f);
    // The closing fade lasts 0.02 s and ends at 1.0 s, so 0.99 is halfway through it: half of the
    // held level 0.2.
    EXPECT_NEAR(e.At(0.99f, 1.0f), 0.2f * 0.5f, 1e-3f);
    EXPECT_EQ(e.At(1.0f, 1.0f), 0.0f);
}

TEST(Synth, NoiseIsTheSameForTheSameSeedAndLowPassedNoiseIsSmoother) {
    auto make = [](std::uint64_t seed, float cutoff) {
        Synth s(8000, 0.5f);
        s.Noise(0.0f, 0.5f, 0.5f, Envelope{0.0f, 0.0f, 1.0f, 0.0f}, cutoff, cutoff, seed);
        return s.samples();
    };
    // A cutoff of 0 leaves the noise unfiltered.
    EXPECT_EQ(make(7, 0.0f), make(7, 0.0f));
    EXPECT_NE(make(7, 0.0f), make(8, 0.0f));
    const auto white = make(7, 0.0f);
    const auto dull = make(7, 100.0f);
    // Roughness: the size of sample-to-sample steps against the signal's own size.
    auto roughness = [](const std::vector<float>& x) {
        double steps = 0, level = 0;
        for (std::size_t i = 1; i < x.size(); ++i) {
            steps += std::fabs(x[i] - x[i - 1]);
            level += std::fabs(x[i]);
        }
        // Dividing by the level makes the measure independent of loudness, so only the shape
        // counts.
        return steps / level;
    };
    EXPECT_GT(roughness(white), 2.0 * roughness(dull));
    float peak = 0.0f;
    for (float s : dull) peak = std::max(peak, std::fabs(s));
    // Filtered noise still peaks at the requested level, although a low-pass alone would make it
    // quieter.
    EXPECT_NEAR(peak, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace kestrel::test
