/*
 * Stores a clip's samples and measures them by a fresh scan on each call.
 */
#include "platform/audio/AudioClip.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace kestrel {

namespace {
std::atomic<std::uint64_t> nextClipId{1};
}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)), id_(nextClipId++) {
    // Reads name_ because the parameter has been moved from. The check also keeps length() from
    // dividing by zero.
    if (sampleRate_ <= 0) throw std::invalid_argument("audio clip \"" + name_ + "\" needs a positive sample rate");
}

float AudioClip::length() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }

float AudioClip::peak() const {
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::fabs(s));
    return peak;
}

float AudioClip::rms() const {
    if (samples_.empty()) return 0.0f;
    double sum = 0.0;
    // Summed in double so that long clips do not lose small squares.
    for (float s : samples_) sum += double(s) * s;
    return static_cast<float>(std::sqrt(sum / double(samples_.size())));
}

}  // namespace kestrel
