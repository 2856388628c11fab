#include "text/six_byte_real.h"

#include "text/run_stop.h"

namespace {
constexpr uint64_t LeadingBit = uint64_t{1} << (RealSignificandBits - 1);
// Binary exponent range of a normalised 1.f x 2^E: from about 2.9e-39 up to about 1.7e38.
constexpr int32_t MinBinaryExponent = -128;
constexpr int32_t MaxBinaryExponent = 126;

constexpr StopLocation DivideByZeroSite{0x0005, 0x0200};
constexpr StopLocation DivideOverflowSite{0x0005, 0x0205};
constexpr StopLocation RoundRangeSite{0x0005, 0x0207};

SixByteReal Normalised(bool negative, int32_t exponent, uint64_t significand) {
    if (significand == 0) return {};
    while (significand < LeadingBit) {
        significand <<= 1;
        --exponent;
    }
    return {negative, exponent, significand};
}
}  // namespace

SixByteReal RealFromInteger(int32_t n) {
    const uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(n))
                                     : static_cast<uint64_t>(n);
    return Normalised(n < 0, 0, magnitude);
}

SixByteReal RealDivide(const SixByteReal& x, const SixByteReal& y) {
    if (y.significand == 0) RunTimeStop(200, DivideByZeroSite);
    if (x.significand == 0) return {};

    // Restoring long division: 42 quotient bits of x.sig / y.sig (a ratio in (1/2, 2)) give the
    // 40 significand bits plus the bit below them, which alone decides rounding half away from zero.
    uint64_t remainder = x.significand;
    uint64_t quotient = 0;
    for (int bit = 0; bit < RealSignificandBits + 2; ++bit) {
        quotient <<= 1;
        if (remainder >= y.significand) {
            remainder -= y.significand;
            quotient |= 1;
        }
        remainder <<= 1;
    }
    // quotient = floor(ratio * 2^41)
    int32_t exponent = x.exponent - y.exponent - (RealSignificandBits + 1);
    if (quotient >> (RealSignificandBits + 1) != 0) {
        quotient >>= 1;
        ++exponent;
    }
    uint64_t significand = (quotient >> 1) + (quotient & 1);
    ++exponent;
    if (significand >> RealSignificandBits != 0) {
        significand >>= 1;
        ++exponent;
    }
    const int32_t binaryExponent = exponent + RealSignificandBits - 1;
    if (binaryExponent > MaxBinaryExponent) RunTimeStop(205, DivideOverflowSite);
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
    if (x.exponent > MaxShift) RunTimeStop(207, RoundRangeSite);
    uint64_t magnitude;
    if (x.exponent >= 0) {
        magnitude = x.significand << x.exponent;
    } else if (x.exponent < -RealSignificandBits) {
        magnitude = 0;  // below one half
    } else {
        const int32_t shift = -x.exponent;
        magnitude = (x.significand + (uint64_t{1} << (shift - 1))) >> shift;
    }
    const uint64_t limit = x.negative ? uint64_t{2147483648u} : uint64_t{2147483647u};
    if (magnitude > limit) RunTimeStop(207, RoundRangeSite);
    return static_cast<int32_t>(static_cast<uint32_t>(x.negative ? 0 - magnitude : magnitude));
}
