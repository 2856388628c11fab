#pragma once
// The "@" macros in the order the expander tries them on every pass.

#include <array>
#include <cstdint>
#include <string_view>

#include "text/short_text.h"

enum class ArgumentKind : uint8_t { None, Width, Text };

struct MacroArgument {
    int32_t width;   // a width argument read as a number, 0 when it is none
    ShortText text;  // the argument exactly as written
};

using ValueRule = ShortText (*)(const MacroArgument& argument);

struct MacroEntry {
    std::string_view token;  // upper case, as written in a template; ends in "(" when it takes an argument
    ArgumentKind argument;
    ValueRule value;
};

inline constexpr size_t MacroCount = 32;
extern const std::array<MacroEntry, MacroCount> MacroCatalogue;

// The catalogue's entries by the character after the "@" of their token, so that one walk over
// a line's "@" finds the first occurrence of every token at once. Worked out at compile time.
struct TokenIndex {
    uint8_t start[257];  // entries for second character c: order[start[c]] .. order[start[c + 1] - 1]
    uint8_t order[MacroCount];
    int32_t longestToken;
};
extern const TokenIndex MacroTokenIndex;
