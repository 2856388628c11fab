#include "macros/width_rules.h"

#include <algorithm>
#include <cstring>

// Each rule builds its result in one named text, so that it is built in the caller's place
// instead of copied there.
namespace {
constexpr uint8_t Blank = ' ';
constexpr uint8_t EllipsisDot = '.';

void AlignInPlace(ShortText& text, int32_t width) {
    if (width <= text.length) return;
    const int32_t blanks = std::min(width, ShortTextCapacity) - text.length;
    std::memmove(text.chars + blanks, text.chars, text.length);
    std::memset(text.chars, Blank, static_cast<size_t>(blanks));
    text.length = static_cast<uint8_t>(text.length + blanks);
}
}  // namespace

ShortText FitTextToWidth(const ShortText& value, int32_t width) {
    ShortText fitted = value;
    if (fitted.length > width) {
        if (width >= 2) fitted.length = static_cast<uint8_t>(width - 2);
        fitted.Append(EllipsisDot);
        fitted.Append(EllipsisDot);
    } else {
        const int32_t padded = std::min(width, ShortTextCapacity);
        std::memset(fitted.chars + fitted.length, Blank, static_cast<size_t>(padded - fitted.length));
        fitted.length = static_cast<uint8_t>(padded);
    }
    return fitted;
}

ShortText AlignNumberToWidth(const ShortText& value, int32_t width) {
    ShortText aligned = value;
    AlignInPlace(aligned, width);
    return aligned;
}

ShortText FormatRightAligned(int32_t n, int32_t width) {
    ShortText text;
    if (n < 0) {
        text = IntegerToText(n);
    } else {
        uint8_t digits[10];
        int32_t count = 0;
        auto rest = static_cast<uint32_t>(n);
        do {
            digits[count++] = static_cast<uint8_t>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        while (count > 0) text.chars[text.length++] = digits[--count];
    }
    AlignInPlace(text, width);
    return text;
}

ShortText FormatTwoDigits(int32_t n) {
    ShortText text;
    if (n >= 0 && n <= 99) {
        text.Append(static_cast<uint8_t>('0' + n / 10));
        text.Append(static_cast<uint8_t>('0' + n % 10));
    } else {
        text = IntegerToText(n);
        if (n < 10) {
            std::memmove(text.chars + 1, text.chars, text.length);
            text.chars[0] = '0';
            ++text.length;
        }
    }
    return text;
}
