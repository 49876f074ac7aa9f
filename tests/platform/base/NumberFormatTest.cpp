/*
 * Checks rounding and the number texts built on it against tables of inputs and results. Ties go
 * to the even neighbour throughout, and the texts use a comma between groups of three digits and a
 * point for decimals. A value that rounds to zero loses its minus sign.
 */
#include "platform/base/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrel::test {
namespace {

TEST(NumberFormat, RoundHalfToEven) {
    struct Case {
        double in;
        int out;
    };
    // Only exact ties look at evenness: 2.5 gives 2 and 3.5 gives 4, but 2.5000001 gives 3. Values
    // beyond the int range stop at its ends, and NaN gives 0.
    for (Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0}, Case{1.5, 2},
                   Case{2.4999999, 2}, Case{2.5000001, 3}, Case{-0.4, 0}, Case{150.5, 150}, Case{7.0, 7},
                   Case{1e12, std::numeric_limits<int>::max()}, Case{-1e12, std::numeric_limits<int>::min()},
                   Case{std::nan(""), 0}}) {
        EXPECT_EQ(RoundHalfToEven(c.in), c.out) << c.in;
    }
    EXPECT_EQ(RoundHalfToEven(2.5f), 2);
    EXPECT_EQ(RoundHalfToEvenInt64(4503599627370497.0), 4503599627370497LL);  // odd integer above 2^52
    EXPECT_EQ(RoundHalfToEvenInt64(1e30), std::numeric_limits<std::int64_t>::max());
}

TEST(NumberFormat, N0) {
    struct Case {
        std::int64_t in;
        const char* out;
    };
    // The smallest 64-bit value is listed because its positive counterpart does not fit the type,
    // so plain negation would overflow.
    for (Case c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{-1000, "-1,000"},
                   Case{1234567, "1,234,567"}, Case{-12, "-12"}, Case{100000, "100,000"},
                   Case{std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
                   Case{std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"}}) {
        EXPECT_EQ(NumberFormat::N0(c.in), c.out) << c.in;
    }
    EXPECT_EQ(NumberFormat::N0(1500), "1,500");  // int overload, no ambiguity
    struct FracCase {
        double in;
        const char* out;
    };
    // Rounding comes before grouping: 999.5 is a tie that goes to 1000 and so gains a comma.
    // Unlike RoundHalfToEven, which turns NaN into 0, N0 writes it out.
    for (FracCase c : {FracCase{2.5, "2"}, FracCase{3.5, "4"}, FracCase{1234.5, "1,234"}, FracCase{1235.5, "1,236"},
                       FracCase{-0.4, "0"}, FracCase{-2.5, "-2"}, FracCase{999.5, "1,000"}, FracCase{0.51, "1"},
                       FracCase{1e20, "100,000,000,000,000,000,000"}, FracCase{NAN, "NaN"}}) {
        EXPECT_EQ(NumberFormat::N0(c.in), c.out) << c.in;
    }
}

TEST(NumberFormat, OneDecimal) {
    struct Case {
        double in;
        const char* out;
    };
    // The tie is judged on the short decimal form, not on the stored binary value. 1.05 is stored
    // slightly above the tie and 1.15 slightly below, yet they give 1.0 and 1.2, the even digits.
    for (Case c : {Case{120, "120.0"}, Case{0.25, "0.2"}, Case{0.75, "0.8"}, Case{1.05, "1.0"}, Case{1.15, "1.2"},
                   Case{2.96, "3.0"}, Case{9.95, "10.0"}, Case{-0.04, "0.0"}, Case{-1.25, "-1.2"}, Case{3.14159, "3.1"},
                   Case{12345.67, "12345.7"}}) {
        EXPECT_EQ(NumberFormat::OneDecimal(c.in), c.out) << c.in;
    }
    // Floats are read in their own shortest form: 0.35f is "0.35", a tie.
    EXPECT_EQ(NumberFormat::OneDecimal(0.35f), "0.4");
    EXPECT_EQ(NumberFormat::OneDecimal(0.45f), "0.4");
    EXPECT_EQ(NumberFormat::OneDecimal(1.1f), "1.1");
    EXPECT_EQ(NumberFormat::OneDecimal(120), "120.0");
    EXPECT_EQ(NumberFormat::OneDecimal(-3), "-3.0");
}

TEST(NumberFormat, TwoDigits) {
    struct Case {
        std::int64_t in;
        const char* out;
    };
    // The padding counts digits and not the sign, so -5 becomes -05, and longer numbers are not
    // cut.
    for (Case c : {Case{0, "00"}, Case{5, "05"}, Case{10, "10"}, Case{59, "59"}, Case{123, "123"}, Case{-5, "-05"},
                   Case{-123, "-123"}}) {
        EXPECT_EQ(NumberFormat::TwoDigits(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace kestrel::test
