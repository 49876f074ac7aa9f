/*
 * Checks the sounds a SoundBank hands out by reading their samples directly, with no audio device.
 * The first test walks the clips once, checking each alone and then against the clips before it
 * through Likeness, and ends with lookups that must give the same bank or null. The second looks
 * at the background music: its length, its loudness and its level at both ends, where the loop
 * joins.
 */
#include "services/SoundBank.h"

#include "foundation/EnumNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kestrel::test {
namespace {

// Normalised correlation over the common start: 1 for a copy at any gain.
double Likeness(const AudioClip& a, const AudioClip& b) {
    const std::size_t n = std::min(a.samples().size(), b.samples().size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += double(a.samples()[i]) * b.samples()[i];
        aa += double(a.samples()[i]) * a.samples()[i];
        bb += double(b.samples()[i]) * b.samples()[i];
    }
    // A silent or empty clip would mean dividing by zero, so it scores 1.0 and fails the caller's
    // 0.8 limit. The fabs makes an inverted copy count as a copy: {1, 2} against {-2, -4} gives ab
    // = -10, aa = 5, bb = 20, so 10 / sqrt(100) = 1.
    return aa > 0 && bb > 0 ? std::fabs(ab) / std::sqrt(aa * bb) : 1.0;
}

TEST(SoundBank, HasOneAudibleBoundedClipPerAudioTypeAndNoTwoAlike) {
    const auto bank = SoundBank::Default();
    ASSERT_NE(bank, nullptr);
    // Together with the duplicate check on types below, this leaves no room for a missing type, as
    // long as each entry holds a listed member.
    ASSERT_EQ(bank->audioConfigs.size(), EnumInfo<AudioType>::members.size());
    std::set<AudioType> types;
    for (std::size_t i = 0; i < bank->audioConfigs.size(); ++i) {
        const AudioData& data = bank->audioConfigs[i];
        const std::string name = ToString(data.audioType);
        ASSERT_NE(data.clip, nullptr) << name;
        EXPECT_TRUE(types.insert(data.audioType).second) << name << " twice";
        EXPECT_EQ(data.clip->name(), name);
        EXPECT_EQ(data.clip->sampleRate(), SoundBank::kSampleRate);
        EXPECT_NEAR(data.clip->peak(), SoundBank::kPeak, 1e-4f) << name;
        EXPECT_GT(data.clip->rms(), 0.02f) << name << " is nearly silent";
        EXPECT_GT(data.clip->length(), 0.02f) << name;
        EXPECT_LE(data.clip->length(), 1.5f) << name;
        for (float s : data.clip->samples()) ASSERT_TRUE(std::isfinite(s)) << name;
        // Sounds end quietly instead of with a click.
        EXPECT_LT(std::fabs(data.clip->samples().back()), 0.05f) << name;
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_LT(Likeness(*data.clip, *bank->audioConfigs[j].clip), 0.8)
                << name << " sounds like " << ToString(bank->audioConfigs[j].audioType);
        }
    }
    // Buttons play the click from 0.1 s in (OnClickPlaySFX's default start): it must sound there.
    const auto click = bank->audioConfigs.front();
    ASSERT_EQ(click.audioType, AudioType::click);
    // The cast truncates to a whole sample index. A clip shorter than 0.1 s skips the loop, leaves
    // after at 0 and fails the check.
    const auto from = std::size_t(0.1f * float(click.clip->sampleRate()));
    float after = 0.0f;
    for (std::size_t i = from; i < click.clip->samples().size(); ++i) after = std::max(after, std::fabs(click.clip->samples()[i]));
    EXPECT_GT(after, 0.5f);
    EXPECT_EQ(SoundBank::Default(), bank) << "built once";
    EXPECT_EQ(SoundBank::Load(SoundBank::kResourcePath), bank);
    EXPECT_EQ(SoundBank::Load("Audio/Elsewhere"), nullptr);
    EXPECT_EQ(SoundBank::Make(static_cast<AudioType>(42)), nullptr);
}

TEST(SoundBank, MusicIsALoopOfWholeBarsWithAQuietSeam) {
    const auto music = SoundBank::Default()->backgroundMusic;
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->length(), 8.0f, 1e-3f);
    EXPECT_GT(music->rms(), 0.05f);
    EXPECT_LE(music->peak(), 0.6f + 1e-4f);
    // Looping jumps from the last sample to the first, so with both under 0.05 the step at the
    // seam stays below 0.1.
    EXPECT_LT(std::fabs(music->samples().front()), 0.05f);
    EXPECT_LT(std::fabs(music->samples().back()), 0.05f);
}

}  // namespace
}  // namespace kestrel::test
