/*
 * A small value type that works in constant expressions, with named colours and linear blending.
 */
#pragma once
// An RGBA colour with float channels in [0, 1].
namespace kestrel {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    // Transparent black: blending from white towards it darkens as well as fades. WithAlpha(0)
    // keeps the colour channels.
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Yellow() { return {1, 1, 0, 1}; }

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    // Unclamped; exact at t = 0 and t = 1.
    static constexpr Color LerpUnclamped(const Color& from, const Color& to, float t) {
        // From 0.2 to 0.6 at t = 0.25, a channel becomes 0.2 * 0.75 + 0.6 * 0.25 = 0.3.
        float s = 1.0f - t;
        return {from.r * s + to.r * t, from.g * s + to.g * t, from.b * s + to.b * t, from.a * s + to.a * t};
    }
    // t clamped to [0, 1].
    static constexpr Color Lerp(const Color& from, const Color& to, float t) {
        // A NaN fails both comparisons and is passed on unchanged.
        return LerpUnclamped(from, to, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
    }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace kestrel
