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

int32_t ArgumentValue(const ShortText& text) {
    constexpr int32_t SafeDigits = 9;  // no nine-digit number overflows
    if (text.length == 0 || text.length > SafeDigits) return TextToInteger(text).value;
    int32_t value = 0;
    for (int32_t i = 0; i < text.length; ++i) {
        const uint8_t ch = text.chars[i];
        if (ch < '0' || ch > '9') return TextToInteger(text).value;
        value = value * 10 + (ch - '0');
    }
    return value;
}
