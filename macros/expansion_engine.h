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
