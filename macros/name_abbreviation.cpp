#include "macros/name_abbreviation.h"

namespace {
bool IsSeparator(uint8_t ch) { return ch == ',' || ch == '-' || ch == '.'; }
}  // namespace

ShortText AbbreviateName(const ShortText& fullName) {
    const int16_t blank = TextFindChar(' ', fullName);
    ShortText first = fullName;
    ShortText rest;
    if (blank != 0) {
        TextDelete(first, blank, ShortTextCapacity);
        rest = fullName;
        TextDelete(rest, 1, blank);
    }
    // The first character is never examined; the scan looks at one position at least.
    int32_t i = 2;
    do {
        if (IsSeparator(first.At(i))) {
            i += 2;
        } else {
            TextDelete(first, i, 1);
        }
    } while (first.length > i);
    if (first.length >= 2 && !IsSeparator(first.At(first.length - 1))) TextDelete(first, first.length, 1);
    return TextConcat(TextConcat(first, ShortText::From(" ")), rest);
}
