#pragma once
// Base-2 real with a sign, an exponent and a 40-bit significand. Division rounds to the nearest
// 40-bit value, an exact half away from zero; the percent bars depend on that precision.

#include <cstdint>

struct SixByteReal {
    bool negative = false;
    int32_t exponent = 0;      // value = significand * 2^exponent
    uint64_t significand = 0;  // 0, or 2^39 <= significand < 2^40
};

inline constexpr int32_t RealSignificandBits = 40;

SixByteReal RealFromInteger(int32_t n);
SixByteReal RealDivide(const SixByteReal& x, const SixByteReal& y);  // stops 200 on y = 0, 205 beyond range
SixByteReal RealIntegralPart(const SixByteReal& x);
int32_t RealRound(const SixByteReal& x);  // stops 207 outside 32 bits
