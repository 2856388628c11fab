#pragma once
// The "@" macros in the order the expander tries them on every pass.

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "macros/board_records.h"
#include "text/short_text.h"

enum class ArgumentKind : uint8_t { None, Width, Text };

struct MacroArgument {
    int32_t width;   // a width argument read as a number, 0 when it is none
    ShortText text;  // the argument exactly as written
};

// A value is read from the run's records only.
using ValueRule = ShortText (*)(const BoardRecords& records, const MacroArgument& argument);

// What the argument decides about the value, for the authoring checks' words on a bad or missing one.
enum class ArgumentUse : uint8_t {
    None,
    TextWidth,       // the text fitted to the width, ".." appended when it is cut (0 cuts it all)
    NumberWidth,     // the number right-aligned in the width (0: the bare number)
    YearDigits,      // 0 for two digits, any other number for four
    TimeSeparator,   // the text between hours and minutes
    CharacterCodes,  // the codes of the characters printed for a new user
};

struct MacroEntry {
    std::string_view token;  // upper case, as written in a template; ends in "(" when it takes an argument
    ArgumentKind argument;
    ArgumentUse use;
    ValueRule value;
};

inline constexpr size_t MacroCount = 32;
extern const std::array<MacroEntry, MacroCount> MacroCatalogue;
// The first entries read the current caller (names to the new-user mark); the rest read the
// clock and the day's totals, and show the same everywhere.
inline constexpr size_t CallerMacroCount = 23;

// A token as it is compared with the 16 line bytes read from where it would begin: the bytes match
// when (bytes | letterBits) & inToken == folded, so that a lower-case letter matches its upper case
// and the bytes behind the token do not count.
struct TokenPattern {
    uint64_t folded[2];      // the token's bytes, letters with 0x20 added, in memory order
    uint64_t letterBits[2];  // 0x20 on the bytes that hold a letter
    uint64_t inToken[2];     // 0xFF on the token's bytes
    int32_t length;
};
inline constexpr int32_t TokenPatternWidth = 16;

// Letters of an upper-case text match either case when foldCase is set; other bytes match only themselves.
constexpr TokenPattern PatternOf(std::string_view text, bool foldCase) {
    TokenPattern pattern{};
    pattern.length = static_cast<int32_t>(text.size());
    for (size_t i = 0; i < text.size() && i < TokenPatternWidth; ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        const uint8_t letterBit = foldCase && byte >= 'A' && byte <= 'Z' ? 0x20 : 0;
        const size_t shift = std::endian::native == std::endian::little ? i % 8 * 8 : 56 - i % 8 * 8;
        pattern.folded[i / 8] |= uint64_t{static_cast<uint8_t>(byte | letterBit)} << shift;
        pattern.letterBits[i / 8] |= uint64_t{letterBit} << shift;
        pattern.inToken[i / 8] |= uint64_t{0xFF} << shift;
    }
    return pattern;
}

// The two characters after a token's "@", as one key that is blind to letter case.
inline constexpr size_t TokenKeyCount = 1024;
constexpr size_t TokenKey(uint8_t second, uint8_t third) { return size_t{second & 0x1Fu} << 5 | (third & 0x1Fu); }

// The catalogue's entries by the key of their token, so that one walk over a line's "@" finds
// every token, and each token's pattern. Worked out at compile time.
struct TokenIndex {
    uint8_t start[TokenKeyCount + 1];  // entries for key k: order[start[k]] .. order[start[k + 1] - 1]
    uint8_t order[MacroCount];
    // For each key the one entry whose token has it, MacroCount for none, SharedKey for several.
    uint8_t onlyEntry[TokenKeyCount];
    TokenPattern pattern[MacroCount];
    int32_t longestToken;
    int32_t shortestToken;
    bool inTokenTail[256];  // the character follows the "@" in some token, in either case for a letter
};
inline constexpr uint8_t SharedKey = 0xFF;
static_assert(MacroCount < SharedKey);
extern const TokenIndex MacroTokenIndex;
