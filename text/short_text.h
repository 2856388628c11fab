#pragma once
// Bounded byte text of 0..255 characters with 1-based positions, and its number conversions.
// Every operation is total: what does not fit is cut off at the end, nothing allocates.

#include <cstdint>
#include <string_view>

inline constexpr int32_t ShortTextCapacity = 255;

// Only the first `length` characters are the text; the bytes behind them are left as they are
// (not cleared when a text is made), so nothing reads them.
struct ShortText {
    uint8_t length = 0;
    uint8_t chars[ShortTextCapacity];

    // Character at 1-based position; 0 when the position lies outside the text.
    constexpr uint8_t At(int32_t position) const {
        return position >= 1 && position <= length ? chars[position - 1] : 0;
    }
    constexpr bool HasAt(int32_t position, uint8_t ch) const {
        return position >= 1 && position <= length && chars[position - 1] == ch;
    }
    std::string_view View() const { return {reinterpret_cast<const char*>(chars), length}; }
    // Appends one character unless the text is full.
    constexpr void Append(uint8_t ch) {
        if (length < ShortTextCapacity) chars[length++] = ch;
    }

    static ShortText From(std::string_view bytes);
};

bool operator==(const ShortText& a, const ShortText& b);

enum class TextOrder : int8_t { Less = -1, Equal = 0, Greater = 1 };

struct IntegerReading {
    int32_t value;
    int16_t errorPosition;  // 0 when the whole text was a number
};

void TextAssign(ShortText& target, const ShortText& source, int32_t capacity);
ShortText TextConcat(const ShortText& left, const ShortText& right);
int16_t TextFind(const ShortText& pattern, const ShortText& text);
int16_t TextFindChar(uint8_t ch, const ShortText& text);
ShortText TextSlice(const ShortText& text, int32_t index, int32_t count);
void TextDelete(ShortText& text, int32_t index, int32_t count);
void TextInsert(const ShortText& source, ShortText& target, int32_t index);
TextOrder TextCompare(const ShortText& a, const ShortText& b);
ShortText TextOfChar(uint8_t ch);
constexpr uint8_t UpCaseChar(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch; }
void UpperCaseText(ShortText& text);
// An upper-cased copy; the text itself stays as it is.
ShortText UpperCasedText(ShortText text);
void StripAllSpaces(ShortText& text);

IntegerReading TextToInteger(const ShortText& text);
ShortText IntegerToText(int32_t value);

// Two's-complement wrapping arithmetic, free of signed-overflow undefined behaviour.
constexpr int32_t WrapToInt32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
constexpr int16_t WrapToInt16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}
