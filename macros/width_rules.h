#pragma once
// How a macro's value is fitted to the width a template asks for. Lengths and widths compare as
// signed 32-bit numbers, so a negative width is below every length.

#include <cstdint>
#include <string_view>

#include "text/short_text.h"

// Longer than the width: cut to width - 2 and append ".." (width 2 or more), or append ".." to
// the whole value (width 1 or less). Otherwise padded with blanks behind, up to 255 characters.
ShortText FitTextToWidth(const ShortText& value, int32_t width);
// Blanks in front up to the width (at most 255 characters); never cuts.
ShortText AlignNumberToWidth(const ShortText& value, int32_t width);
// The decimal number aligned as AlignNumberToWidth aligns it.
ShortText FormatRightAligned(int32_t n, int32_t width);
// TextToInteger(text).value, read at once when the text is a few digits only.
int32_t ArgumentValue(const ShortText& text);
// The same for the length (at most 255) characters at chars.
int32_t ArgumentValue(const uint8_t* chars, int32_t length);
// Decimal, with "0" in front below 10.
ShortText FormatTwoDigits(int32_t n);
// A width as written that the board reads as written: a whole number from 0 to 255. The checks
// warn on any other, and the art importer refuses it.
inline bool IsSoundWidth(std::string_view written) {
    const IntegerReading reading = TextToInteger(ShortText::From(written));
    return reading.errorPosition == 0 && reading.value >= 0 && reading.value <= ShortTextCapacity;
}
