/*
 * Formats floating-point numbers by rounding their decimal text instead of the binary value.
 * Shortest splits a finite value into digit strings, RoundTo rounds those strings, and the two
 * Format templates put back the sign, commas or point. The templates keep a float as a float up to
 * std::to_chars, because widening 0.35f first would give 0.3499999940395355 and lose the tie. The
 * int64 formats and the RoundHalfToEven functions work on the number itself.
 */
#include "platform/base/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace kestrel {
namespace {

// A decimal number as text: sign, integer digits, fraction digits.
struct Decimal {
    bool negative = false;
    std::string whole;
    std::string fraction;
};

// Needs a finite value, so callers divert NaN and infinities first. Even the longest fixed forms,
// a little over 300 characters, fit the buffer, so res.ec is not consulted.
template <class F>
Decimal Shortest(F value) {
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    Decimal d;
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    auto dot = text.find('.');
    // Without a point, dot is npos: substr then takes the whole text and the fraction stays empty.
    d.whole = std::string(text.substr(0, dot));
    if (dot != std::string_view::npos) d.fraction = std::string(text.substr(dot + 1));
    return d;
}

// Rounds to `places` fraction digits, halves to even.
void RoundTo(Decimal& d, std::size_t places) {
    if (d.fraction.size() <= places) {
        d.fraction.append(places - d.fraction.size(), '0');
        return;
    }
    char first = d.fraction[places];
    // A dropped 5 is a tie only if nothing but zeros follows it. To one place, 0.25 stays 0.2 and
    // 0.35 becomes 0.4 (odd last digit), while 0.251 goes up to 0.3.
    bool restNonZero = d.fraction.find_first_not_of('0', places + 1) != std::string::npos;
    std::string digits = d.whole + d.fraction.substr(0, places);
    bool up = first > '5' || (first == '5' && (restNonZero || (digits.back() - '0') % 2 == 1));
    if (up) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            // The carry ran past the first digit. 99.96 to one place has the digits 999, which
            // turn into 000 and then 1000, read back below as 100 and 0.
            if (i == 0) digits.insert(digits.begin(), '1');
        }
    }
    // A carry lengthens only the front, so the last `places` digits are still the fraction.
    std::size_t wholeLen = digits.size() - places;
    d.whole = digits.substr(0, wholeLen);
    d.fraction = digits.substr(wholeLen);
}

bool IsZero(const Decimal& d) {
    return d.whole.find_first_not_of('0') == std::string::npos &&
           d.fraction.find_first_not_of('0') == std::string::npos;
}

std::string Group(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // index 1 (six left) and index 4 (three left). The i > 0 test stops 123 from starting with
        // a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

template <class F>
std::string NonFinite(F value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

template <class F>
std::string FormatN0(F value) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = Shortest(value);
    RoundTo(d, 0);
    // The sign is decided after rounding, so -0.4 gives "0" but -0.6 gives "-1".
    std::string sign = d.negative && !IsZero(d) ? "-" : "";
    return sign + Group(d.whole);
}

template <class F>
std::string FormatOneDecimal(F value) {
    if (!std::isfinite(value)) return NonFinite(value);
    Decimal d = Shortest(value);
    RoundTo(d, 1);
    std::string sign = d.negative && !IsZero(d) ? "-" : "";
    return sign + d.whole + "." + d.fraction;
}

}  // namespace

std::int64_t RoundHalfToEvenInt64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    double floor = std::floor(value);
    // The floor makes diff lie in [0, 1) for negatives too: -2.5 has floor -3 and diff 0.5, and as
    // -3 is odd the result is -2.
    double diff = value - floor;  // exact for every double
    double result = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) result = floor + 1.0;
    if (result >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(result);
}

int RoundHalfToEven(double value) {
    std::int64_t r = RoundHalfToEvenInt64(value);
    // Clamping comes after rounding, so 2147483647.5 first becomes 2147483648 and then the largest
    // int.
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

std::string NumberFormat::N0(std::int64_t value) {
    // Through unsigned so that the lowest int64 has a magnitude.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    return (value < 0 ? "-" : "") + Group(digits);
}

std::string NumberFormat::N0(double value) { return FormatN0(value); }
std::string NumberFormat::N0(float value) { return FormatN0(value); }
std::string NumberFormat::OneDecimal(double value) { return FormatOneDecimal(value); }
std::string NumberFormat::OneDecimal(float value) { return FormatOneDecimal(value); }

std::string NumberFormat::TwoDigits(std::int64_t value) {
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // Padding is done on the magnitude, before the sign is added, so the minus does not count as a
    // digit.
    if (digits.size() < 2) digits.insert(digits.begin(), '0');
    return (value < 0 ? "-" : "") + digits;
}

}  // namespace kestrel
