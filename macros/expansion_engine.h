#pragma once
// Expands the "@" macros and "$PERCENT(" of one template line in place: up to five passes over the
// catalogue while an "@" remains, each replacing the first occurrence of every macro, then up to
// five percent passes while a lower-case "$percent" remains.

#include <cstdint>

#include "macros/board_records.h"
#include "terminal/terminal.h"
#include "text/short_text.h"

inline constexpr uint8_t MacroPassLimit = 5;
inline constexpr uint8_t PercentPassLimit = 5;

// The values come from `records`; error 11 and the run-time stops end the run on the terminal.
void ExpandMacros(Terminal& terminal, const BoardRecords& records, ShortText& line);

// How a line's "@" passes were made: in one walk where that gives the same line, else one by one.
// None: the line held no "@" or "$", so no pass was made.
enum class MacroPassPath : uint8_t { None, OneWalk, OneByOne };
// For the tests that compare the two ways: the one-by-one passes forced, and the way taken told.
struct ExpansionProbe {
    bool forceOneByOne = false;
    MacroPassPath taken = MacroPassPath::None;
};
void ExpandMacros(Terminal& terminal, const BoardRecords& records, ShortText& line, ExpansionProbe& probe);
