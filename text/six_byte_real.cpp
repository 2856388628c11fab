/*
 * Converts integers to reals, then divides, truncates and rounds them with integer arithmetic
 * alone. A real is zero or has its top significand bit at bit 39, and the division relies on this
 * for the size of its quotient. Results too large end the run through RunTimeStop, while a
 * quotient too small becomes zero.
 */
#include "text/six_byte_real.h"

#include <bit>

#include "text/run_stop.h"

namespace {
// Binary exponent range of a normalised 1.f x 2^E: from about 2.9e-39 up to about 1.7e38.
constexpr int32_t MinBinaryExponent = -128;
constexpr int32_t MaxBinaryExponent = 126;

constexpr StopLocation DivideByZeroSite{0x0005, 0x0200};
constexpr StopLocation DivideOverflowSite{0x0005, 0x0205};
constexpr StopLocation RoundRangeSite{0x0005, 0x0207};

SixByteReal Normalised(bool negative, int32_t exponent, uint64_t significand) {
    if (significand == 0) return {};
    // Brings the top bit to bit 39 and lets the exponent make up for it: 5 has 61 leading zeros,
    // 61 - 24 = 37, so it becomes 5 * 2^37 with exponent -37. The significand must stay below
    // 2^40, or the shift would be negative.
    const int32_t shift = std::countl_zero(significand) - (64 - RealSignificandBits);
    return {negative, exponent - shift, significand << shift};
}
}  // namespace

SixByteReal RealFromInteger(int32_t n) {
    const uint64_t magnitude =
        n < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
    return Normalised(n < 0, 0, magnitude);
}

SixByteReal RealDivide(const SixByteReal& x, const SixByteReal& y) {
    if (y.significand == 0) RunTimeStop(ExitDivisionByZero, DivideByZeroSite);
    if (x.significand == 0) return {};

    // floor(ratio * 2^41) of the significands (a ratio in (1/2, 2)): 42 quotient bits give the 40
    // significand bits plus the bit below them, which alone decides rounding half away from zero.
    // Two exact 64-bit steps, as x.sig * 2^41 does not fit 64 bits: 2^23 first, then 2^18.
    const uint64_t high = (x.significand << 23) / y.significand;
    const uint64_t rest = (x.significand << 23) % y.significand;
    uint64_t quotient = (high << 18) + (rest << 18) / y.significand;
    int32_t exponent = x.exponent - y.exponent - (RealSignificandBits + 1);
    // From a ratio of 1 up there is one bit too many; dropping it cannot change the rounding, as
    // it lies below the half bit.
    if (quotient >> (RealSignificandBits + 1) != 0) {
        quotient >>= 1;
        ++exponent;
    }
    uint64_t significand = (quotient >> 1) + (quotient & 1);
    ++exponent;
    // Rounding up can carry all ones to 2^40, which is halved back to 2^39.
    if (significand >> RealSignificandBits != 0) {
        significand >>= 1;
        ++exponent;
    }
    const int32_t binaryExponent = exponent + RealSignificandBits - 1;
    if (binaryExponent > MaxBinaryExponent) RunTimeStop(ExitDivisionOverflow, DivideOverflowSite);
    if (binaryExponent < MinBinaryExponent) return {};
    return {x.negative != y.negative, exponent, significand};
}

SixByteReal RealIntegralPart(const SixByteReal& x) {
    if (x.significand == 0 || x.exponent >= 0) return x;
    if (x.exponent <= -RealSignificandBits) return {};
    const uint64_t fractionMask = (uint64_t{1} << -x.exponent) - 1;
    return {x.negative, x.exponent, x.significand & ~fractionMask};
}

int32_t RealRound(const SixByteReal& x) {
    constexpr int32_t MaxShift = 64 - RealSignificandBits;
    if (x.exponent > MaxShift) RunTimeStop(ExitRoundRange, RoundRangeSite);
    uint64_t magnitude;
    if (x.exponent >= 0) {
        magnitude = x.significand << x.exponent;
    } else if (x.exponent < -RealSignificandBits) {
        magnitude = 0;  // below one half
    } else {
        const int32_t shift = -x.exponent;
        // Adding half before the shift rounds 2.5 to 3 and, as the sign is kept apart, -2.5 to -3.
        magnitude = (x.significand + (uint64_t{1} << (shift - 1))) >> shift;
    }
    const uint64_t limit = x.negative ? uint64_t{2147483648u} : uint64_t{2147483647u};
    if (magnitude > limit) RunTimeStop(ExitRoundRange, RoundRangeSite);
    return static_cast<int32_t>(static_cast<uint32_t>(x.negative ? 0 - magnitude : magnitude));
}
