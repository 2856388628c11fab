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

ShortText FormatRightAligned(int32_t n, int32_t width) {
    if (n < 0) return AlignNumberToWidth(IntegerToText(n), width);
    uint8_t digits[10];
    int32_t count = 0;
    auto rest = static_cast<uint32_t>(n);
    do {
        digits[count++] = static_cast<uint8_t>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    const int32_t blanks = width <= count ? 0 : std::min(width, ShortTextCapacity) - count;
    ShortText text;
    std::memset(text.chars, Blank, static_cast<size_t>(blanks));
    for (int32_t k = 0; k < count; ++k) text.chars[blanks + k] = digits[count - 1 - k];
    text.length = static_cast<uint8_t>(blanks + count);
    return text;
}
