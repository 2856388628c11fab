/*
 * Checks the bounded text routines through tables of inputs and expected results, including the
 * edges where an index, a count or a length runs out of range. The tests turn plain strings into
 * ShortText, call one routine and turn the result back for comparison. Positions count from 1
 * throughout, which leaves 0 free to mean "not found" in searches and "no error" in number
 * reading. A text holds at most 255 bytes, and what does not fit is cut from the right. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/short_text.h"

namespace {
// The view carries its own length, so a zero byte inside a text survives. A bare literal would end
// at that byte, which is why such cases are built as std::string with an explicit count.
ShortText T(std::string_view bytes) { return ShortText::From(bytes); }
// Copies the bytes out, so the result stays valid after a temporary ShortText passed in is gone.
std::string S(const ShortText& text) { return std::string(text.View()); }
std::string Repeat(char ch, size_t count) { return std::string(count, ch); }
// "0123456789" repeated up to count characters, so that a cut shows where it fell.
std::string Digits(size_t count) {
    // The character at position p is (p - 1) % 10, so Digits(255) ends in '4' and Digits(254) in
    // '3'.
    std::string text;
    for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}
}  // namespace

TEST(ShortText, AssignKeepsAtMostTheCapacity) {
    struct Case {
        std::string source;
        int32_t capacity;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"0123456789", 4, "0123"},  // the four-character sort key
        {"09", 4, "09"},
        {"", 4, ""},
        {"abcd", 4, "abcd"},
        {"abc", 1, "a"},
        {Digits(255), 255, Digits(255)},
        {Digits(255), 254, Digits(254)},
    };
    for (const Case& c : cases) {
        // The target starts out longer than nearly all the sources, so old characters or an old
        // length left behind would show in the comparison.
        ShortText target = T("previous contents that are longer");
        TextAssign(target, T(c.source), c.capacity);
        EXPECT_EQ(S(target), c.expected) << c.source << " into " << c.capacity;
    }
    // Source and target are the same object here, so the assignment must shorten the text in place
    // without losing what it still has to read.
    ShortText self = T("abcdef");
    TextAssign(self, self, 3);
    EXPECT_EQ(S(self), "abc");
}

TEST(ShortText, ConcatCutsAt255) {
    const std::string left(200, 'L');
    const std::string right = Digits(100);
    // 200 + 100 characters are 45 too many: the left text stays whole and the right one gives its
    // first 55.
    EXPECT_EQ(S(TextConcat(T(left), T(right))), left + Digits(55));
    EXPECT_EQ(S(TextConcat(T(Digits(255)), T("x"))), Digits(255));
    EXPECT_EQ(S(TextConcat(T(""), T(Digits(255)))), Digits(255));
    EXPECT_EQ(S(TextConcat(T("ab"), T(""))), "ab");
    EXPECT_EQ(S(TextConcat(T(Digits(254)), T("xyz"))), Digits(254) + "x");
    // Left to right, each step cut: the third text is lost entirely.
    EXPECT_EQ(S(TextConcat(TextConcat(T(left), T(right)), T("tail"))), left + Digits(55));
}

TEST(ShortText, FindIsExactAndLeftmost) {
    struct Case {
        std::string pattern;
        std::string text;
        int16_t expected;
    };
    // An empty pattern counts as not found, even in an empty text. "aab" in "aaab" fails at
    // position 1 and must be tried again from position 2, not after the characters already
    // matched. "end" at 253 is the last place where three characters fit in a full text.
    const std::vector<Case> cases = {
        {" ", "Test Luser", 5},
        {"", "abc", 0},
        {"", "", 0},
        {"abcd", "abc", 0},
        {"b", "abcb", 2},
        {"@name(", "@NAME(", 0},
        {"abc", "abc", 1},
        {"bc", "abc", 2},
        {"aab", "aaab", 2},
        {"x", "abc", 0},
        {std::string("\0", 1), std::string("ab\0c", 4), 3},
        {"\xFF", "a\x7F\xFF", 3},
        {"9", Digits(255), 10},
        {"end", Repeat('.', 252) + "end", 253},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextFind(T(c.pattern), T(c.text)), c.expected) << "'" << c.pattern << "' in '" << c.text << "'";
    }
}

// An index below 1 is raised to 1 and the count is left as it is, so index -5 with count 2 still
// gives two characters. A count past the end takes what remains, and an index past the end or a
// count below 1 gives an empty text.
TEST(ShortText, SliceClampsIndexAndCount) {
    struct Case {
        std::string text;
        int32_t index;
        int32_t count;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"abcdef", 2, 3, "bcd"},    {"abcdef", 0, 2, "ab"}, {"abcdef", -5, 2, "ab"},      {"abcdef", 6, 1, "f"},
        {"abcdef", 7, 1, ""},       {"abcdef", 300, 1, ""}, {"abcdef", 3, 0, ""},         {"abcdef", 3, -1, ""},
        {"abcdef", 3, 100, "cdef"}, {"", 1, 1, ""},         {Digits(255), 255, 255, "4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(TextSlice(T(c.text), c.index, c.count)), c.expected)
            << c.text << " [" << c.index << ", " << c.count << "]";
    }
}

TEST(ShortText, DeleteAndInsertFollowTheirEdgeRules) {
    struct DeleteCase {
        std::string text;
        int32_t index;
        int32_t count;
        std::string expected;
    };
    // Unlike a slice, a deletion with an index below 1 is not clamped: it leaves the text alone.
    // So does an index past the end or a count below 1. In the last case positions 2 to 254 go,
    // which leaves the first digit '0' and the last digit '4'.
    const std::vector<DeleteCase> deletes = {
        {"abcdef", 0, 2, "abcdef"},  {"abcdef", -1, 2, "abcdef"}, {"abcdef", 3, 0, "abcdef"},
        {"abcdef", 3, -4, "abcdef"}, {"abcdef", 7, 1, "abcdef"},  {"abcdef", 256, 1, "abcdef"},
        {"abcdef", 3, 100, "ab"},    {"abcdef", 3, 2, "abef"},    {"abcdef", 1, 1, "bcdef"},
        {"abcdef", 6, 1, "abcde"},   {"abcdef", 1, 32767, ""},    {Digits(255), 255, 1, Digits(254)},
        {Digits(255), 2, 253, "04"},
    };
    for (const DeleteCase& c : deletes) {
        ShortText text = T(c.text);
        TextDelete(text, c.index, c.count);
        EXPECT_EQ(S(text), c.expected) << "delete " << c.text << " [" << c.index << ", " << c.count << "]";
    }

    struct InsertCase {
        std::string source;
        std::string target;
        int32_t index;
        std::string expected;
    };
    // Here the index is clamped at both ends: below 1 inserts in front, past the end appends. The
    // result is then cut at 255, so the tail of the target is lost before the inserted text is:
    // two characters in front of 254 leave 253 of the old ones. A source of 255 at position 2
    // keeps only the 'a' and loses its own last character too.
    const std::vector<InsertCase> inserts = {
        {"XY", "abc", 0, "XYabc"},
        {"XY", "abc", -3, "XYabc"},
        {"XY", "abc", 1, "XYabc"},
        {"XY", "abc", 2, "aXYbc"},
        {"XY", "abc", 4, "abcXY"},
        {"XY", "abc", 9, "abcXY"},
        {"", "abc", 2, "abc"},
        {"XY", "", 1, "XY"},
        {"XY", Digits(254), 255, Digits(254) + "X"},
        {"XY", Digits(254), 1, std::string("XY") + Digits(253)},
        {"XY", Digits(255), 300, Digits(255)},
        {Repeat('s', 255), "abc", 2, std::string("a") + Repeat('s', 254)},
    };
    for (const InsertCase& c : inserts) {
        ShortText target = T(c.target);
        TextInsert(T(c.source), target, c.index);
        EXPECT_EQ(S(target), c.expected) << "insert " << c.source << " into " << c.target << " at " << c.index;
    }
}

// The first differing byte decides, whatever the lengths, so "b" is greater than "abc". If one
// text is the start of the other, the shorter one is less, even when the extra byte is 0.
TEST(ShortText, CompareIsUnsignedBytewise) {
    struct Case {
        std::string a;
        std::string b;
        TextOrder expected;
    };
    const std::vector<Case> cases = {
        {"ab", "abc", TextOrder::Less},
        {"b", "abc", TextOrder::Greater},
        {"1200", "0930", TextOrder::Greater},
        {"0930", "1200", TextOrder::Less},
        {"abc", "abc", TextOrder::Equal},
        {"", "", TextOrder::Equal},
        {"", std::string("\0", 1), TextOrder::Less},
        {"\x80", "\x7F", TextOrder::Greater},  // bytes above 127 are not negative
        {"\xFF", "a", TextOrder::Greater},
        {"a", "A", TextOrder::Greater},
        {std::string("a\0", 2), "a", TextOrder::Greater},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextCompare(T(c.a), T(c.b)), c.expected) << "'" << c.a << "' vs '" << c.b << "'";
    }
}

TEST(ShortText, EveryByteIsACharacter) {
    for (int code = 0; code <= 255; ++code) {
        const uint8_t ch = static_cast<uint8_t>(code);
        const ShortText one = TextOfChar(ch);
        ASSERT_EQ(one.length, 1);
        EXPECT_EQ(one.At(1), ch);
        // Only the 26 ASCII letters change, by 32; accented letters of a code page stay as they
        // are.
        const uint8_t upper = code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 32) : ch;
        EXPECT_EQ(UpCaseChar(ch), upper) << code;

        // The byte survives joins, slices and searches anywhere in a text, 0 included.
        const ShortText framed = TextConcat(TextConcat(T("<<"), one), T(">>"));
        EXPECT_EQ(framed.length, 5);
        EXPECT_EQ(S(TextSlice(framed, 3, 1)), S(one)) << code;
        // Seven filler bytes put the searched byte at position 8. For code 1 the filler would
        // itself match, so it is left out and the answer is 1.
        EXPECT_EQ(TextFind(one, TextConcat(T(Repeat('\x01', code == 1 ? 0 : 7)), one)), code == 1 ? 1 : 8) << code;
        // The byte stands third, after "<<". Only '<' is met earlier; '>' is still found at 3,
        // since the closing pair comes after it.
        EXPECT_EQ(TextFindChar(ch, framed), ch == '<' ? 1 : 3) << code;
        EXPECT_EQ(TextCompare(framed, T(S(framed))), TextOrder::Equal);
    }
    // Code 255 is left out because 256 characters would not fit; position p then holds the value p
    // - 1.
    std::string all;
    for (int code = 0; code < 255; ++code) all += static_cast<char>(code);
    const ShortText text = T(all);
    ASSERT_EQ(text.length, 255);
    for (int32_t position = 1; position <= 255; ++position) EXPECT_EQ(text.At(position), position - 1);
    // Reading outside the text gives 0 rather than failing. Position 1 holds a real 0 here, so a
    // caller must use the length to tell the two apart.
    EXPECT_EQ(text.At(0), 0);
    EXPECT_EQ(text.At(256), 0);
}

TEST(ShortText, UpperCaseAndStripSpaces) {
    // The characters '`' and '{' sit directly before 'a' and after 'z', so they catch a range that
    // is one too wide.
    ShortText text = T("quorvin @Name(20) \x84\xE4 z{`");
    UpperCaseText(text);
    EXPECT_EQ(S(text), "QUORVIN @NAME(20) \x84\xE4 Z{`");

    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> strips = {
        {" [ HEADER_BEGIN ] ", "[HEADER_BEGIN]"},
        {"   ", ""},
        {"", ""},
        {"a\tb c", "a\tbc"},  // only code 32 is a blank
        {std::string("a \0 b", 5), std::string("a\0b", 3)},
    };
    for (const Case& c : strips) {
        ShortText stripped = T(c.text);
        StripAllSpaces(stripped);
        EXPECT_EQ(S(stripped), c.expected) << c.text;
    }
}

// On success the error position is 0. On failure the value is 0 and the position names the
// character that could not be used, or one past the end when the text stops too early or the
// finished number is out of range.
TEST(ShortText, TextToIntegerReadsValueOrFailurePosition) {
    struct Case {
        std::string text;
        int32_t value;
        int16_t errorPosition;
    };
    // Hex digits fill 32 bits that are then read as signed, so $FFFFFFFF is -1 and its negation 1.
    // Decimal has two separate limits. 2684354559 passes the digit loop, since 268435455 is below
    // 2^28, and fails only the signed range, at 11. 2684354560 has already reached 268435456 =
    // 2^28 before its last digit and fails there, at 10.
    const std::vector<Case> cases = {
        {"20", 20, 0},
        {"  20", 20, 0},
        {"20 ", 0, 3},
        {"", 0, 1},
        {"   ", 0, 4},
        {"\t20", 0, 1},  // a tab is not skipped
        {"+7", 7, 0},
        {"-7", -7, 0},
        {"  -0", 0, 0},
        {"-", 0, 2},
        {"  +", 0, 4},
        {"-x", 0, 2},
        {"--5", 0, 2},
        {"+-5", 0, 2},
        {"- 5", 0, 2},
        {"$1F", 31, 0},
        {"$ff", 255, 0},
        {"$aBc", 0xABC, 0},
        {"$", 0, 2},
        {"-$", 0, 3},
        {"$g", 0, 2},
        {"$1G", 0, 3},
        {"-$10", -16, 0},
        {"+$10", 16, 0},
        {"$7FFFFFFF", 2147483647, 0},
        {"$80000000", INT32_MIN, 0},
        {"$FFFFFFFF", -1, 0},
        {"-$FFFFFFFF", 1, 0},
        {"$00000000FF", 255, 0},  // leading zeros shift out no set bit
        {"$100000000", 0, 10},    // the ninth digit pushes the 1 out
        {"$FFFFFFFFF", 0, 10},
        {"1x5", 0, 2},
        {"12.5", 0, 3},
        {"2147483647", 2147483647, 0},
        {"2147483648", 0, 11},
        {"-2147483648", INT32_MIN, 0},
        {"-2147483649", 0, 12},
        {"9999999999", 0, 10},
        {"268435455", 268435455, 0},
        {"2684354559", 0, 11},  // fits the gathering, then too big for the signed range
        {"2684354560", 0, 10},  // the magnitude before the tenth digit is already 2^28
        {"0000000000000000020", 20, 0},
        {"4294967296", 0, 10},
        {"99999999999x", 0, 10},
    };
    for (const Case& c : cases) {
        const IntegerReading reading = TextToInteger(T(c.text));
        EXPECT_EQ(reading.value, c.value) << "'" << c.text << "'";
        EXPECT_EQ(reading.errorPosition, c.errorPosition) << "'" << c.text << "'";
    }
}

TEST(ShortText, SixteenBitUseKeepsTheLowBits) {
    struct Case {
        std::string text;
        int16_t value;
    };
    // Reading succeeds in 32 bits first and narrowing is a separate step that reports nothing:
    // 70000 - 65536 = 4464, and 40000 - 65536 = -25536.
    const std::vector<Case> cases = {{"70000", 4464},
                                     {"40000", -25536},
                                     {"-32768", -32768},
                                     {"65535", -1},
                                     {"$10001", 1}};
    for (const Case& c : cases) {
        const IntegerReading reading = TextToInteger(T(c.text));
        EXPECT_EQ(reading.errorPosition, 0) << c.text;
        EXPECT_EQ(WrapToInt16(reading.value), c.value) << c.text;
    }
}

TEST(ShortText, IntegerToTextAndBack) {
    struct Case {
        int32_t value;
        std::string text;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so its digits cannot come from simply
    // negating the value.
    const std::vector<Case> cases = {
        {0, "0"},
        {-45, "-45"},
        {7, "7"},
        {10, "10"},
        {-1, "-1"},
        {2147483647, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {-1000000000, "-1000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(IntegerToText(c.value)), c.text);
        // Feeding the text back in ties both directions together: what one writes, the other must
        // accept whole and read as the same value.
        const IntegerReading back = TextToInteger(IntegerToText(c.value));
        EXPECT_EQ(back.errorPosition, 0) << c.text;
        EXPECT_EQ(back.value, c.value) << c.text;
    }
}
