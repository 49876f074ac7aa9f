#pragma once
// A mono PCM sound held in memory: samples in [-1, 1] at `sampleRate` frames per second.
// Clips are shared read-only (std::shared_ptr<const AudioClip>); devices key their
// converted copies by id(), which no two clips of a process share.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    std::uint64_t id() const { return id_; }

    // Seconds of sound.
    float length() const;
    // Largest absolute sample.
    float peak() const;
    // Root mean square of the samples (0 for an empty clip).
    float rms() const;

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
    std::uint64_t id_;
};

}  // namespace kestrel
