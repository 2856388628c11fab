#pragma once
// The words of the template language as every reader of a template sees them: the loader, the
// expander, the checks, the importer, the editor server and the studio. The width rule of an
// argument as written is IsSoundWidth (macros/width_rules.h); the leads of directives and markers
// are the loader's (template/template_loader.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "macros/macro_catalogue.h"

inline constexpr uint8_t MacroLead = '@';
inline constexpr uint8_t PercentLead = '$';
inline constexpr uint8_t ArgumentEnd = ')';
// The one call that is no "@" macro; the expander fills the first of a line after the "@" passes.
inline constexpr std::string_view PercentToken = "$PERCENT(";

constexpr bool IsAsciiLetter(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
// What runs a macro's token on into a longer word ("@MINUTES" is @MIN and "UTES"): a letter or "_".
constexpr bool IsNameLetter(uint8_t ch) { return IsAsciiLetter(ch) || ch == '_'; }
// What a word after "@" or "$" is made of, as the checks read a misspelt name and the editor a
// word to complete: a letter, a digit or "_".
constexpr bool IsNameCharacter(uint8_t ch) { return IsNameLetter(ch) || (ch >= '0' && ch <= '9'); }

// Whether `token` (upper case) begins at `at` of `text`, letters in either case.
constexpr bool TokenMatchesAt(std::string_view text, size_t at, std::string_view token) {
    if (at > text.size() || token.size() > text.size() - at) return false;
    for (size_t i = 0; i < token.size(); ++i) {
        const auto ch = static_cast<uint8_t>(text[at + i]);
        const uint8_t upper = ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 0x20) : ch;
        if (upper != static_cast<uint8_t>(token[i])) return false;
    }
    return true;
}
// The line as the tokens are looked up in it: ASCII letters in upper case, every other byte as it is.
std::string UpperCasedLine(std::string_view line);
// The catalogue entry whose token begins at `at` of an upper-cased line, nullptr for none.
const MacroEntry* MacroTokenAt(std::string_view upper, size_t at);
// Where the argument of a call whose "(" ends at `open` closes, skipping the macro calls inside
// it: the index of its ")", npos when the line holds none.
size_t ArgumentClose(std::string_view upper, size_t open);
