/*
 * Edits, searches, compares and converts byte texts held in fixed arrays with a one-byte length.
 * Counts are worked out in 32 bits and limited to the text and to 255 before bytes are copied and
 * the length is narrowed. Callers count from 1 and the array from 0, hence the index - 1 terms.
 * The edits in place depend on the order of their moves, because old and new characters share one
 * array.
 */
#include "text/short_text.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t Blank = 32;

int32_t ClampCount(int32_t count, int32_t limit) { return std::max(0, std::min(count, limit)); }
}  // namespace

ShortText ShortText::From(std::string_view bytes) {
    ShortText text;
    // The limit comes before the narrowing: 300 bytes give 255, where the cast alone would leave
    // 300 - 256 = 44.
    text.length = static_cast<uint8_t>(std::min<size_t>(bytes.size(), ShortTextCapacity));
    std::memcpy(text.chars, bytes.data(), text.length);
    return text;
}

bool operator==(const ShortText& a, const ShortText& b) {
    return a.length == b.length && std::memcmp(a.chars, b.chars, a.length) == 0;
}

void TextAssign(ShortText& target, const ShortText& source, int32_t capacity) {
    const int32_t keep = ClampCount(std::min<int32_t>(source.length, capacity), ShortTextCapacity);
    std::memmove(target.chars, source.chars, static_cast<size_t>(keep));
    target.length = static_cast<uint8_t>(keep);
}

ShortText TextConcat(const ShortText& left, const ShortText& right) {
    ShortText result = left;
    const int32_t room = ShortTextCapacity - left.length;
    const int32_t take = std::min<int32_t>(right.length, room);
    std::memcpy(result.chars + left.length, right.chars, static_cast<size_t>(take));
    result.length = static_cast<uint8_t>(left.length + take);
    return result;
}

int16_t TextFind(const ShortText& pattern, const ShortText& text) {
    if (pattern.length == 0 || pattern.length > text.length) return 0;
    const int32_t last = text.length - pattern.length;
    for (int32_t start = 0; start <= last; ++start) {
        // Tries only starts that leave room for the whole pattern: with 10 characters and a
        // pattern of 3, offsets 0 to 7. A failed comparison resumes one past the byte found, so
        // overlapping candidates are still tried.
        const void* lead = std::memchr(text.chars + start, pattern.chars[0], static_cast<size_t>(last - start + 1));
        if (lead == nullptr) return 0;
        start = static_cast<int32_t>(static_cast<const uint8_t*>(lead) - text.chars);
        if (std::memcmp(text.chars + start, pattern.chars, pattern.length) == 0) return static_cast<int16_t>(start + 1);
    }
    return 0;
}

int16_t TextFindChar(uint8_t ch, const ShortText& text) {
    const void* hit = std::memchr(text.chars, ch, text.length);
    return hit ? static_cast<int16_t>(static_cast<const uint8_t*>(hit) - text.chars + 1) : 0;
}

ShortText TextSlice(const ShortText& text, int32_t index, int32_t count) {
    ShortText result;
    if (index < 1) index = 1;
    if (index > text.length) return result;
    const int32_t take = ClampCount(count, text.length - index + 1);
    std::memcpy(result.chars, text.chars + index - 1, static_cast<size_t>(take));
    result.length = static_cast<uint8_t>(take);
    return result;
}

void TextDelete(ShortText& text, int32_t index, int32_t count) {
    if (count <= 0 || index <= 0 || index > ShortTextCapacity) return;
    if (index > text.length) return;
    // Keeps index - 1 + count from overflowing when the count is huge.
    count = std::min(count, ShortTextCapacity);
    // In place: the characters behind the deleted ones move up, none is copied elsewhere.
    const int32_t tail = std::max(0, text.length - (index - 1 + count));
    // Deleting 3 at index 2 of "ABCDEF" leaves a tail of 6 - 4 = 2, so "EF" moves to offset 1 and
    // the length becomes 3. The ranges can overlap, hence memmove.
    std::memmove(text.chars + index - 1, text.chars + text.length - tail, static_cast<size_t>(tail));
    text.length = static_cast<uint8_t>(index - 1 + tail);
}

void TextInsert(const ShortText& source, ShortText& target, int32_t index) {
    if (index < 1) index = 1;
    // When both are one object, moving the tail would overwrite characters still to be inserted.
    // The copy is a different object, so the call goes only one level deep.
    if (&source == &target) {
        const ShortText copy = source;
        TextInsert(copy, target, index);
        return;
    }
    // In place: the tail moves back by what fits of the source, and what passes 255 is cut.
    const int32_t head = std::min<int32_t>(index - 1, target.length);
    // The inserted text has precedence over the old tail: 10 characters put at index 1 of a text
    // of 250 give head 0, take 10 and tail 245, and the last 5 are lost.
    const int32_t take = std::min<int32_t>(source.length, ShortTextCapacity - head);
    const int32_t tail = std::min<int32_t>(target.length - head, ShortTextCapacity - head - take);
    std::memmove(target.chars + head + take, target.chars + head, static_cast<size_t>(tail));
    std::memcpy(target.chars + head, source.chars, static_cast<size_t>(take));
    target.length = static_cast<uint8_t>(head + take + tail);
}

TextOrder TextCompare(const ShortText& a, const ShortText& b) {
    const int order = std::memcmp(a.chars, b.chars, std::min(a.length, b.length));
    if (order != 0) return order < 0 ? TextOrder::Less : TextOrder::Greater;
    if (a.length == b.length) return TextOrder::Equal;
    return a.length < b.length ? TextOrder::Less : TextOrder::Greater;
}

ShortText TextOfChar(uint8_t ch) {
    ShortText text;
    text.Append(ch);
    return text;
}

// Eight characters at a time: a byte of the mask holds 0x80 exactly where the byte is "a" to "z",
// and shifted down it clears that letter's 0x20 bit.
void UpperCaseText(ShortText& text) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Highs = Ones * 0x80;
    const int32_t whole = text.length / 8 * 8;
    for (int32_t i = 0; i < whole; i += 8) {
        uint64_t word;
        std::memcpy(&word, text.chars + i, sizeof word);
        // With the top bits cleared no byte sum passes 0x7F + 0x1F, so nothing carries into the
        // next byte. For 'a', 97 + 31 = 128 sets the top bit in fromA; for '{', 123 + 5 = 128 sets
        // it in pastZ. Bytes from 128 up are ruled out by ~word.
        const uint64_t low7 = word & ~Highs;
        const uint64_t fromA = low7 + Ones * (0x80 - 'a');
        const uint64_t pastZ = low7 + Ones * (0x80 - 'z' - 1);
        const uint64_t letters = fromA & ~pastZ & ~word & Highs;
        word ^= letters >> 2;
        std::memcpy(text.chars + i, &word, sizeof word);
    }
    for (int32_t i = whole; i < text.length; ++i) text.chars[i] = UpCaseChar(text.chars[i]);
}

ShortText UpperCasedText(ShortText text) {
    UpperCaseText(text);
    return text;
}

void StripAllSpaces(ShortText& text) {
    // kept never passes i, so each write lands on a character already read.
    int32_t kept = 0;
    for (int32_t i = 0; i < text.length; ++i) {
        if (text.chars[i] != Blank) text.chars[kept++] = text.chars[i];
    }
    text.length = static_cast<uint8_t>(kept);
}

IntegerReading TextToInteger(const ShortText& text) {
    const int32_t end = text.length + 1;  // the position just past the text
    auto fail = [](int32_t position) { return IntegerReading{0, static_cast<int16_t>(position)}; };
    int32_t p = 1;
    while (text.HasAt(p, Blank)) ++p;
    if (p == end) return fail(p);

    bool negative = false;
    if (text.HasAt(p, '+') || text.HasAt(p, '-')) {
        negative = text.At(p) == '-';
        if (++p == end) return fail(end);
    }

    uint32_t magnitude = 0;
    if (text.HasAt(p, '$')) {
        if (++p == end) return fail(end);
        for (; p < end; ++p) {
            const uint8_t ch = text.At(p);
            uint32_t digit;
            if (ch >= '0' && ch <= '9') digit = ch - '0';
            else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
            else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
            else break;
            // Tested before the shift, so that no set bit is pushed out: eight digits after
            // leading zeros fit, a ninth fails at its own position. No signed limit applies here,
            // so $FFFFFFFF reads as -1.
            if (magnitude >> 28 != 0) return fail(p);
            magnitude = magnitude << 4 | digit;
        }
    } else {
        for (; p < end && text.At(p) >= '0' && text.At(p) <= '9'; ++p) {
            // The largest value let through is 268435455, and times 10 plus 9 that is 2684354559,
            // still within 32 unsigned bits. The exact signed limit is tested after the digits.
            if (magnitude >= 268435456u) return fail(p);
            magnitude = magnitude * 10u + (text.At(p) - '0');
        }
        if (magnitude > (negative ? 2147483648u : 2147483647u)) return fail(p);
    }
    // A sign or "$" followed by no digit stops at that character, so it fails here too.
    if (p != end) return fail(p);
    const uint32_t bits = negative ? 0u - magnitude : magnitude;
    return IntegerReading{static_cast<int32_t>(bits), 0};
}

ShortText IntegerToText(int32_t value) {
    char digits[11];
    int32_t count = 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Runs at least once so that 0 gives "0". Digits come out lowest first and are appended from
    // the back.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    ShortText text;
    if (value < 0) text.Append('-');
    while (count > 0) text.Append(static_cast<uint8_t>(digits[--count]));
    return text;
}
