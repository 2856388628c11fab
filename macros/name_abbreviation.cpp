#include "macros/name_abbreviation.h"

#include <algorithm>
#include <cstring>

namespace {
bool IsSeparator(uint8_t ch) { return ch == ',' || ch == '-' || ch == '.'; }
}  // namespace

ShortText AbbreviateName(const ShortText& fullName) {
    const int32_t blank = TextFindChar(' ', fullName);
    const int32_t wordLength = blank != 0 ? blank - 1 : fullName.length;
    const uint8_t* word = fullName.chars;
    ShortText name;
    // The first character stays unexamined. Behind it, a separator keeps itself and the character
    // after it and every other character goes, for as long as two characters are left.
    if (wordLength >= 1) name.Append(word[0]);
    int32_t next = 2;
    do {
        if (next <= wordLength && IsSeparator(word[next - 1])) {
            name.Append(word[next - 1]);
            if (next < wordLength) name.Append(word[next]);
            next += 2;
        } else if (next <= wordLength) {
            ++next;
        }
    } while (wordLength - next > 0);
    for (; next <= wordLength; ++next) name.Append(word[next - 1]);
    // The last character goes too unless the one before it is a separator.
    if (name.length >= 2 && !IsSeparator(name.chars[name.length - 2])) --name.length;
    name.Append(' ');
    if (blank != 0) {
        const int32_t restLength = std::min(fullName.length - blank, ShortTextCapacity - name.length);
        std::memcpy(name.chars + name.length, fullName.chars + blank, static_cast<size_t>(restLength));
        name.length = static_cast<uint8_t>(name.length + restLength);
    }
    return name;
}
