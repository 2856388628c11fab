/*
 * Fits values into columns: text is padded behind or cut with "..", numbers get blanks in front
 * and are never cut. The functions keep no state, and padding stops at ShortTextCapacity.
 * ArgumentValue goes the other way and reads a written argument as a number.
 */
#include "macros/width_rules.h"

#include <algorithm>
#include <cstring>

// Each rule builds its result in one named text, so that it is built in the caller's place
// instead of copied there.
namespace {
constexpr uint8_t Blank = ' ';
constexpr uint8_t EllipsisDot = '.';

// Past the first test the blank count cannot be negative. The text moves before the blanks are
// written, and memmove is needed because the old and new places may overlap.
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
        // The dots count towards the width: "Anderson" in width 5 becomes "And..".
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
        AlignInPlace(text, width);
        return text;
    }
    // Starts at 1 so that 0 still has a digit. For 42 in width 5 the count is 2, which leaves 3
    // blanks, and the digits are then written from the last place backwards.
    int32_t count = 1;
    for (auto rest = static_cast<uint32_t>(n); rest >= 10; rest /= 10) ++count;
    const int32_t blanks = width <= count ? 0 : std::min(width, ShortTextCapacity) - count;
    std::memset(text.chars, Blank, static_cast<size_t>(blanks));
    text.length = static_cast<uint8_t>(blanks + count);
    auto rest = static_cast<uint32_t>(n);
    for (int32_t k = text.length - 1; k >= blanks; --k, rest /= 10)
        text.chars[k] = static_cast<uint8_t>('0' + rest % 10);
    return text;
}

ShortText FormatTwoDigits(int32_t n) {
    ShortText text;
    if (n >= 0 && n <= 99) {
        text.Append(static_cast<uint8_t>('0' + n / 10));
        text.Append(static_cast<uint8_t>('0' + n % 10));
    } else {
        text = IntegerToText(n);
        // Below 10 can only mean negative here, since 0 to 99 went the other way; -5 becomes
        // "0-5".
        if (n < 10) {
            std::memmove(text.chars + 1, text.chars, text.length);
            text.chars[0] = '0';
            ++text.length;
        }
    }
    return text;
}

// Plain digits are read directly. An empty piece, a sign, a blank, any other character or more
// than nine digits leaves digits short of length or length at 0, and TextToInteger then decides
// the value from the whole text.
int32_t ArgumentValue(const uint8_t* chars, int32_t length) {
    constexpr int32_t SafeDigits = 9;  // no number of nine digits overflows
    int32_t value = 0;
    int32_t digits = 0;
    const int32_t readable = std::min(length, SafeDigits);
    while (digits < readable && chars[digits] >= '0' && chars[digits] <= '9')
        value = value * 10 + (chars[digits++] - '0');
    if (digits == length && length > 0) return value;
    ShortText text;
    text.length = static_cast<uint8_t>(length);
    std::memcpy(text.chars, chars, static_cast<size_t>(length));
    return TextToInteger(text).value;
}

int32_t ArgumentValue(const ShortText& text) { return ArgumentValue(text.chars, text.length); }
