/*
 * Checks the arithmetic of six-byte reals: integers are converted, divided, and then rounded or
 * cut to their integral part. Expected values come from hand-worked tables and from a second
 * division done in 128-bit integers, which must agree in sign, exponent and every significand bit.
 * A real stands for significand * 2^exponent, with zero marked by a zero significand. Operations
 * that cannot give a result stop the run by throwing RunEnded, and the fixture turns that into an
 * exit code and collected text that the range tests compare.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "text/run_stop.h"
#include "text/six_byte_real.h"

namespace {
// A 40-bit significand shifted left by about 40 more bits does not fit in 64, so the reference
// division needs 128.
__extension__ typedef unsigned __int128 u128;
// A normalised significand has its top bit, bit 39, set: it lies from 2^39 inclusive to 2^40
// exclusive.
constexpr uint64_t SignificandLow = uint64_t{1} << 39;
constexpr uint64_t SignificandHigh = uint64_t{1} << 40;

SixByteReal Quotient(int32_t dividend, int32_t divisor) {
    return RealDivide(RealFromInteger(dividend), RealFromInteger(divisor));
}

// floor(m * 2^shift / d) for positive m and d.
u128 ScaledFloor(uint64_t m, uint64_t d, int shift) {
    // For a negative shift the divisor is moved up instead of the dividend down, so no dividend
    // bits are lost before the division.
    return shift >= 0 ? (u128{m} << shift) / d : u128{m} / (u128{d} << -shift);
}

// The exact quotient (mx * 2^ex) / (my * 2^ey) rounded to 40 significand bits, a half away from zero.
SixByteReal ReferenceQuotient(bool negative, uint64_t mx, int32_t ex, uint64_t my, int32_t ey) {
    // With m below 2^40 the floor is 0 at shift -64. Each step at most doubles it plus one, so the
    // first value to reach 2^39 is still below 2^40. For 1 / 3 the loop ends at shift 41, where
    // 2^41 / 3 is about 7.33e11, and the exponent becomes -41.
    int shift = -64;
    while (ScaledFloor(mx, my, shift) < SignificandLow) ++shift;
    // floor(q + 1/2) = floor((floor(2q) + 1) / 2) for q = mx * 2^shift / my
    uint64_t significand = static_cast<uint64_t>((ScaledFloor(mx, my, shift + 1) + 1) >> 1);
    int32_t exponent = ex - ey - shift;
    // Rounding up can carry to exactly 2^40. Halving that loses nothing, and the raised exponent
    // keeps the value the same.
    if (significand == SignificandHigh) {
        significand >>= 1;
        ++exponent;
    }
    return {negative, exponent, significand};
}

uint64_t Magnitude(int32_t n) {
    // Negating INT32_MIN as an int32_t would overflow; widening first and subtracting as unsigned
    // gives 2^31.
    return n < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
}

::testing::AssertionResult SameReal(const SixByteReal& actual, const SixByteReal& expected) {
    // Equal values could have different significand and exponent pairs, so the form is checked
    // before the fields are compared. Zero has no leading bit and is exempt.
    if (actual.significand != 0 && (actual.significand < SignificandLow || actual.significand >= SignificandHigh)) {
        return ::testing::AssertionFailure() << "significand not normalised: " << actual.significand;
    }
    if (actual.negative == expected.negative && actual.exponent == expected.exponent &&
        actual.significand == expected.significand) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << actual.negative << ", " << actual.significand << " * 2^"
                                         << actual.exponent << "), expected (" << expected.negative << ", "
                                         << expected.significand << " * 2^" << expected.exponent << ")";
}

// Stops arrive as exceptions, so one test can provoke several. The captured text grows with each
// stop, and a test must clear it before it checks the next message.
class RealStop : public ::testing::Test {
protected:
    // Runs the step and returns the exit code it stopped with, or -1 when it did not stop; what
    // the stop writes to standard output is added to `captured`.
    int StopCode(const std::function<void()>& step) {
        // Only RunEnded counts as a stop; another exception passes through and fails the test.
        try {
            step();
        } catch (const RunEnded& ended) {
            captured.append(ended.standardOutput.View());
            return ended.exitCode;
        }
        return -1;
    }

    std::string captured;
};

bool IsUpperHex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }

::testing::AssertionResult IsStopMessage(const std::string& message, const std::string& code) {
    // After the head come four hex digits, a colon and four more, 9 characters, then the 3 of the
    // ending. The exact length also rejects two messages run together.
    const std::string head = "Runtime error " + code + " at ";
    const bool ok = message.size() == head.size() + 9 + 3 && message.compare(0, head.size(), head) == 0 &&
                    message[head.size() + 4] == ':' && message.compare(head.size() + 9, 3, ".\r\n") == 0 &&
                    IsUpperHex(message[head.size()]) && IsUpperHex(message[head.size() + 1]) &&
                    IsUpperHex(message[head.size() + 2]) && IsUpperHex(message[head.size() + 3]) &&
                    IsUpperHex(message[head.size() + 5]) && IsUpperHex(message[head.size() + 6]) &&
                    IsUpperHex(message[head.size() + 7]) && IsUpperHex(message[head.size() + 8]);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not a stop message for " << code << ": '" << message << "'";
}
}  // namespace

TEST(SixByteReal, IntegersConvertExactly) {
    for (const int32_t n : {0, 1, -1, 2, 3, 60, 100, -100, 1 << 20, 2147483647, INT32_MIN, -123456789}) {
        const SixByteReal real = RealFromInteger(n);
        EXPECT_EQ(real.negative, n < 0) << n;
        if (n == 0) {
            EXPECT_EQ(real.significand, 0u);
            continue;
        }
        ASSERT_GE(real.significand, SignificandLow) << n;
        ASSERT_LT(real.significand, SignificandHigh) << n;
        // The magnitude is at most 2^31 and the significand at least 2^39, so the exponent is -8
        // or lower and can be negated as a shift count below. For 60 it is -34, as 60 * 2^34 lies
        // between 2^39 and 2^40.
        ASSERT_LT(real.exponent, 0) << n;
        EXPECT_EQ(real.significand >> -real.exponent, Magnitude(n)) << n;
        // The bits shifted out above are the fraction, and a whole number has none.
        EXPECT_EQ(real.significand & ((uint64_t{1} << -real.exponent) - 1), 0u) << n;
        EXPECT_EQ(RealRound(real), n);
    }
}

TEST(SixByteReal, RoundAndIntegralPartOfQuotients) {
    struct Case {
        int32_t dividend;
        int32_t divisor;
        int32_t rounded;
        int32_t integral;
    };
    // Rounding takes halves away from zero while the integral part cuts towards zero, so -5 / 2
    // gives -3 and -2.
    const std::vector<Case> cases = {
        {50, 4, 13, 12},  // 12.5: a half goes away from zero
        {-50, 4, -13, -12},
        {-5, 2, -3, -2},
        {5, 2, 3, 2},
        {1, 2, 1, 0},
        {-1, 2, -1, 0},
        {3, 2, 2, 1},
        {49, 100, 0, 0},
        {-49, 100, 0, 0},
        {51, 100, 1, 0},
        {11, 4, 3, 2},  // 2.75
        {-11, 4, -3, -2},
        {119, 60, 2, 1},
        {21, 60, 0, 0},
        {120, 60, 2, 2},
        {1, 3, 0, 0},
        {2, 3, 1, 0},
        {0, 7, 0, 0},
        {0, -7, 0, 0},
        {7, 1, 7, 7},
        {INT32_MIN, 1, INT32_MIN, INT32_MIN},
        {INT32_MIN, 2, -1073741824, -1073741824},
        {2147483647, -1, -2147483647, -2147483647},
        {2147483647, 2, 1073741824, 1073741823},
        {1, 2147483647, 0, 0},
        {1, INT32_MIN, 0, 0},
        {1073741825, 2147483647, 1, 0},  // a hair above one half
    };
    for (const Case& c : cases) {
        const SixByteReal q = Quotient(c.dividend, c.divisor);
        EXPECT_EQ(RealRound(q), c.rounded) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(RealRound(RealIntegralPart(q)), c.integral) << c.dividend << " / " << c.divisor;
    }
    // The integral part stays a real: dividing it again sees no fraction.
    EXPECT_EQ(RealRound(RealDivide(RealIntegralPart(Quotient(119, 60)), RealFromInteger(2))), 1);
}

TEST(SixByteReal, FilledLengthsOfThePercentBar) {
    struct Case {
        int32_t percentage;
        int32_t width;
        int32_t filled;
    };
    const std::vector<Case> cases = {
        {50, 20, 10},
        {100, 20, 20},
        {97, 20, 19},
        {98, 20, 20},
        {2, 20, 0},
        {3, 20, 1},
        {35, 10, 4},
        {50, 25, 13},
        // 100 / width is rounded upwards here, so the exact half comes out below it.
        {50, 21, 10},
        {50, 23, 11},
        {25, 42, 10},
        {75, 42, 31},
        {25, 46, 11},
    };
    for (const Case& c : cases) {
        // The step is itself rounded to 40 bits before the second division, so the two roundings
        // add up. For 50% of 25 the step is exactly 4 and 12.5 becomes 13; for 50% of 21 the step
        // is slightly above 100 / 21, the result falls just under 10.5, and 10 cells are filled.
        const SixByteReal step = RealDivide(RealFromInteger(100), RealFromInteger(c.width));
        EXPECT_EQ(RealRound(RealDivide(RealFromInteger(c.percentage), step)), c.filled)
            << c.percentage << "% of " << c.width;
    }
}

TEST(SixByteReal, DivisionMatchesExactRounding) {
    // The fixed seed repeats the same operands in every run, so a failure can be reproduced.
    std::mt19937_64 random(20240321);
    auto draw = [&random]() -> int32_t {
        // Mix full-range values with small ones, where halves and exact quotients are common.
        const uint64_t bits = random();
        switch (bits & 3) {
            case 0: return static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
            // From -1000 to 1000.
            case 1: return static_cast<int32_t>((bits >> 32) % 2001) - 1000;
            // A shift of 0 to 30 bits spreads the values over all magnitudes.
            case 2: return static_cast<int32_t>(static_cast<uint32_t>(bits >> 32) >> ((bits >> 8) % 31));
            default: return (bits >> 4) & 1 ? INT32_MIN : 2147483647;
        }
    };
    for (int i = 0; i < 20000; ++i) {
        const int32_t a = draw();
        int32_t b = draw();
        // A zero divisor would stop the run instead of giving a quotient to compare.
        if (b == 0) b = 1;
        const SixByteReal actual = Quotient(a, b);
        // A zero dividend must not go to the reference, whose scaling loop could never reach 2^39.
        if (a == 0) {
            EXPECT_EQ(actual.significand, 0u);
            continue;
        }
        ASSERT_TRUE(SameReal(actual, ReferenceQuotient((a < 0) != (b < 0), Magnitude(a), 0, Magnitude(b), 0)))
            << a << " / " << b;
    }
    // Quotients of quotients: full 40-bit significands on both sides.
    for (int i = 0; i < 20000; ++i) {
        int32_t d1 = draw(), d2 = draw();
        if (d1 == 0) d1 = 3;
        if (d2 == 0) d2 = 7;
        // Numerators must not be zero either: y is the next divisor, and x feeds the reference's
        // scaling loop.
        int32_t n1 = draw(), n2 = draw();
        if (n1 == 0) n1 = -5;
        if (n2 == 0) n2 = 11;
        const SixByteReal x = Quotient(n1, d1);
        const SixByteReal y = Quotient(n2, d2);
        // The reference starts from the already rounded x and y, so only the outer division is
        // under test.
        ASSERT_TRUE(SameReal(RealDivide(x, y), ReferenceQuotient(x.negative != y.negative, x.significand, x.exponent,
                                                                 y.significand, y.exponent)))
            << "(" << n1 << " / " << d1 << ") / (" << n2 << " / " << d2 << ")";
    }
}

TEST_F(RealStop, DivisionByZeroStops200) {
    EXPECT_EQ(StopCode([] { Quotient(1, 0); }), ExitDivisionByZero);
    EXPECT_TRUE(IsStopMessage(captured, "200"));
    // Zero divided by zero stops the same way; the zero dividend does not win over the zero
    // divisor.
    EXPECT_EQ(StopCode([] { Quotient(0, 0); }), ExitDivisionByZero);
    captured.clear();
    EXPECT_EQ(StopCode([] { RealDivide(RealFromInteger(100), RealFromInteger(0)); }), ExitDivisionByZero);
    EXPECT_TRUE(IsStopMessage(captured, "200"));
}

TEST_F(RealStop, QuotientBeyondTheRangeStops205) {
    const SixByteReal tiny = Quotient(1, 1 << 30);  // 2^-30
    SixByteReal big = RealFromInteger(1);
    // Dividing by 2^-30 multiplies by 2^30, so four rounds lead from 1 to 2^120 without needing a
    // larger integer.
    for (int i = 0; i < 4; ++i) big = RealDivide(big, tiny);                         // 2^120
    EXPECT_EQ(RealRound(RealDivide(RealDivide(RealFromInteger(1), big), tiny)), 0);  // 2^-90
    EXPECT_EQ(StopCode([&] { RealDivide(big, Quotient(1, 64)); }), -1);  // 2^126, the largest power in range
    EXPECT_TRUE(captured.empty());
    EXPECT_EQ(StopCode([&] { RealDivide(big, Quotient(1, 128)); }), ExitDivisionOverflow);  // 2^127
    EXPECT_TRUE(IsStopMessage(captured, "205"));
    captured.clear();
    // The inner quotient would be -2^150, so the limit holds for negative values too.
    EXPECT_EQ(StopCode([&] { RealDivide(RealDivide(big, Quotient(-1, 1 << 30)), tiny); }), ExitDivisionOverflow);
    EXPECT_TRUE(IsStopMessage(captured, "205"));
    // The other end: far below the smallest magnitude the quotient is zero, not a stop.
    const SixByteReal small = RealDivide(RealFromInteger(1), big);  // 2^-120
    // 2^-120 / 2^120 is 2^-240; the -1 shows that the step ran to its end.
    EXPECT_EQ(StopCode([&] { EXPECT_EQ(RealDivide(small, big).significand, 0u); }), -1);
}

TEST_F(RealStop, RoundingOutside32BitsStops207) {
    // As a real, +2^31 is an ordinary value; it is one more than the largest int32_t, so only
    // rounding it stops.
    const SixByteReal twoTo31 = Quotient(INT32_MIN, -1);
    EXPECT_EQ(StopCode([&] { RealRound(twoTo31); }), ExitRoundRange);
    EXPECT_TRUE(IsStopMessage(captured, "207"));
    // The range is not symmetric: -2^31 still fits.
    EXPECT_EQ(StopCode([] { EXPECT_EQ(RealRound(Quotient(INT32_MIN, 1)), INT32_MIN); }), -1);
    EXPECT_EQ(StopCode([] { RealRound(Quotient(INT32_MIN, -1)); }), ExitRoundRange);
    const SixByteReal huge = RealDivide(twoTo31, Quotient(1, 1 << 30));  // 2^61
    EXPECT_EQ(StopCode([&] { RealRound(huge); }), ExitRoundRange);
    EXPECT_EQ(StopCode([&] { RealRound(RealDivide(huge, Quotient(-1, 1 << 30))); }), ExitRoundRange);  // -2^91
    // Two negatives give a positive result, 3 * 2^31.
    EXPECT_EQ(StopCode([&] { RealRound(RealDivide(RealFromInteger(-3), Quotient(1, INT32_MIN))); }), ExitRoundRange);
    // Integral part keeps large values whole; rounding them is what stops.
    EXPECT_EQ(StopCode([&] { RealRound(RealIntegralPart(huge)); }), ExitRoundRange);
}
