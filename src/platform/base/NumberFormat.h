#pragma once
// The game's number formats. Fractions are rounded half to even, on the number's
// shortest decimal form (so 0.35f, which reads "0.35", counts as a tie and gives "0.4").
// A result that rounds to zero never shows a minus sign.
#include <concepts>
#include <cstdint>
#include <string>

namespace kestrel {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Saturates outside the int range; NaN gives 0.
int RoundHalfToEven(double value);
std::int64_t RoundHalfToEvenInt64(double value);

class NumberFormat {
public:
    // "N0": thousands separated by ",", no decimals ("-1,234,567").
    static std::string N0(std::int64_t value);
    static std::string N0(double value);
    static std::string N0(float value);
    template <std::integral T>
    static std::string N0(T value) { return N0(static_cast<std::int64_t>(value)); }

    // "0.0": one decimal ("120.0", "0.4").
    static std::string OneDecimal(double value);
    static std::string OneDecimal(float value);
    template <std::integral T>
    static std::string OneDecimal(T value) { return std::to_string(static_cast<std::int64_t>(value)) + ".0"; }

    // "{0:00}": at least two digits ("05", "123", "-05").
    static std::string TwoDigits(std::int64_t value);
    template <std::integral T>
    static std::string TwoDigits(T value) { return TwoDigits(static_cast<std::int64_t>(value)); }
};

}  // namespace kestrel
