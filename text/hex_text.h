#pragma once
// The one hex writer: numbers as hexadecimal digits of a fixed count, for the stops' addresses,
// the cell dump, the page's colours and the tools' messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/short_text.h"

enum class HexCase : uint8_t { Upper, Lower };

// The digit of the lowest four bits of `value`.
constexpr char HexDigit(uint32_t value, HexCase letters = HexCase::Upper) {
    constexpr std::string_view Upper = "0123456789ABCDEF";
    constexpr std::string_view Lower = "0123456789abcdef";
    return (letters == HexCase::Upper ? Upper : Lower)[value & 0xF];
}

// The `digits` lowest hex digits of `value`, the highest first.
inline void AppendHex(std::string& out, uint32_t value, int32_t digits, HexCase letters = HexCase::Upper) {
    for (int32_t shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HexDigit(value >> shift, letters);
}
inline void AppendHex(ShortText& out, uint32_t value, int32_t digits) {
    for (int32_t shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.Append(static_cast<uint8_t>(HexDigit(value >> shift)));
}
inline std::string HexText(uint32_t value, int32_t digits, HexCase letters = HexCase::Upper) {
    std::string out;
    AppendHex(out, value, digits, letters);
    return out;
}
