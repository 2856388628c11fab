#pragma once
// Finding the first byte below a limit eight bytes at a time, for the runs of plain glyphs that
// the writer and the console pass on whole.

#include <bit>
#include <cstdint>
#include <cstring>

// The index of the first of the count bytes below limit (1..128); count when there is none.
// A byte's borrow reaches only the bytes after it, so the first one flagged is exact (the words
// are read on little-endian machines; elsewhere the bytes one by one).
inline int32_t FirstByteBelow(const uint8_t* bytes, int32_t count, uint8_t limit) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Highs = Ones * 0x80;
    int32_t k = 0;
    for (; std::endian::native == std::endian::little && k + 8 <= count; k += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + k, sizeof word);
        const uint64_t below = (word - Ones * limit) & ~word & Highs;
        if (below != 0) return k + std::countr_zero(below) / 8;
    }
    while (k < count && bytes[k] >= limit) ++k;
    return k;
}

// The index of the first of the count bytes outside printable ASCII (below 0x20, DEL or above);
// count when there is none. Carries and borrows reach only the bytes after a flagged one.
inline int32_t FirstByteNotPrintableAscii(const uint8_t* bytes, int32_t count) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Highs = Ones * 0x80;
    constexpr uint8_t FirstPrintable = 0x20;
    constexpr uint8_t Delete = 0x7F;
    int32_t k = 0;
    for (; std::endian::native == std::endian::little && k + 8 <= count; k += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + k, sizeof word);
        const uint64_t outside = ((word - Ones * FirstPrintable) | (word + Ones) | word) & Highs;
        if (outside != 0) return k + std::countr_zero(outside) / 8;
    }
    while (k < count && bytes[k] >= FirstPrintable && bytes[k] < Delete) ++k;
    return k;
}
