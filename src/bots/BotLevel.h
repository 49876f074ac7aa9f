#pragma once
// Every bot tuning is a (minimum, maximum) pair read at the bot's skill level.
#include <algorithm>

namespace kestrel {

class BotLevel {
public:
    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 10;

    // min at level 1, max at level 10, linear between, clamped outside.
    static float Value(float min, float max, int level) {
        const float t = std::clamp(float(level - kMinLevel) / float(kMaxLevel - kMinLevel), 0.0f, 1.0f);
        return min + (max - min) * t;
    }
    // Where `level` lies between two levels, clamped to [0, 1]; 0 when they are equal.
    static float Fraction(int level, int minLevel, int maxLevel) {
        if (maxLevel == minLevel) return 0.0f;
        return std::clamp(float(level - minLevel) / float(maxLevel - minLevel), 0.0f, 1.0f);
    }
};

}  // namespace kestrel
