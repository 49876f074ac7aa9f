#pragma once
// The game's seeded random generator: PCG32 (64-bit LCG state, xorshift + rotate output).
// Every result is computed with our own integer arithmetic, so a seed gives the same
// sequence on every compiler, library and machine (std:: distributions do not).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace kestrel {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { Seed(seed); }
    // A second number picks one of 2^63 independent streams for the same seed.
    Random(std::uint64_t seed, std::uint64_t stream) : increment_((stream << 1u) | 1u) { Seed(seed); }

    void Seed(std::uint64_t seed) {
        state_ = 0;
        NextUInt32();
        state_ += seed;
        NextUInt32();
    }

    std::uint32_t NextUInt32() {
        std::uint64_t old = state_;
        state_ = old * kMultiplier + increment_;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // Uniform in [0, bound), without modulo bias; 0 when bound is 0.
    std::uint32_t Below(std::uint32_t bound) {
        if (bound <= 1) return 0;
        // Values below `threshold` would make the low residues more likely.
        std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
        for (;;) {
            std::uint32_t r = NextUInt32();
            if (r >= threshold) return r % bound;
        }
    }

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(span));
    }

    // Uniform integer in [minInclusive, maxInclusive] (both ends drawn); minInclusive when max < min.
    int RangeInclusive(int minInclusive, int maxInclusive) {
        if (maxInclusive <= minInclusive) return minInclusive;
        std::int64_t width = static_cast<std::int64_t>(maxInclusive) - minInclusive + 1;
        if (width > static_cast<std::int64_t>(UINT32_MAX)) return static_cast<int>(static_cast<std::int32_t>(NextUInt32()));
        return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(static_cast<std::uint32_t>(width)));
    }

    // Uniform float in [0, 1): 24 random bits, exactly representable.
    float Value() { return static_cast<float>(NextUInt32() >> 8) * (1.0f / 16777216.0f); }

    // Uniform float in [min, max); min when the range is empty.
    float Range(float min, float max) {
        if (!(max > min)) return min;
        float r = min + (max - min) * Value();
        // Rounding can land on max when the range is wide compared to its ends.
        return r < max ? r : std::nextafter(max, min);
    }

    // In-place Fisher-Yates from the end: for n from the count down to 2, swap element n-1
    // with a uniformly chosen element 0..n-1.
    template <class T>
    void Shuffle(std::span<T> items) {
        for (std::size_t n = items.size(); n >= 2; --n) {
            std::size_t k = Below(static_cast<std::uint32_t>(n));
            using std::swap;
            swap(items[n - 1], items[k]);
        }
    }
    template <class Container>
    void Shuffle(Container& items) {
        Shuffle(std::span(items));
    }

private:
    static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
    std::uint64_t increment_ = 1442695040888963407ULL;
    std::uint64_t state_ = 0;
};

}  // namespace kestrel
