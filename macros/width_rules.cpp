#include "macros/width_rules.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t Blank = ' ';
constexpr uint8_t EllipsisDot = '.';
}  // namespace

ShortText FitTextToWidth(ShortText value, int32_t width) {
    if (value.length > width) {
        if (width >= 2) value.length = static_cast<uint8_t>(width - 2);
        value.Append(EllipsisDot);
        value.Append(EllipsisDot);
        return value;
    }
    const int32_t padded = std::min(width, ShortTextCapacity);
    std::memset(value.chars + value.length, Blank, static_cast<size_t>(padded - value.length));
    value.length = static_cast<uint8_t>(padded);
    return value;
}

ShortText AlignNumberToWidth(ShortText value, int32_t width) {
    if (width <= value.length) return value;
    const int32_t blanks = std::min(width, ShortTextCapacity) - value.length;
    std::memmove(value.chars + blanks, value.chars, value.length);
    std::memset(value.chars, Blank, static_cast<size_t>(blanks));
    value.length = static_cast<uint8_t>(value.length + blanks);
    return value;
}

ShortText FormatTwoDigits(int32_t n) {
    if (n >= 0 && n <= 99) {
        ShortText text;
        text.Append(static_cast<uint8_t>('0' + n / 10));
        text.Append(static_cast<uint8_t>('0' + n % 10));
        return text;
    }
    ShortText text = IntegerToText(n);
    if (n < 10) {
        std::memmove(text.chars + 1, text.chars, text.length);
        text.chars[0] = '0';
        ++text.length;
    }
    return text;
}
