#pragma once
// Prints the report: the header, the caller lines of the past callers ordered by login time,
// the ONLINE line for every caller on line, then the footer. Every line is expanded on a copy.
// A caller is loaded into the board's records before the lines that print it.

#include <array>
#include <cstdint>

#include "macros/board_records.h"
#include "text/short_text.h"

struct Board;

inline constexpr int16_t CallerLineCapacity = 200;
inline constexpr int32_t SortKeyCapacity = 4;

struct CallerLineEntry {
    ShortText text;      // expanded caller-section line, or expanded ONLINE line
    ShortText sortKey;   // login time "HHMM", at most 4 characters
    int16_t sourceLine;  // the template line it was expanded from
};

struct CallerLineTable {
    std::array<CallerLineEntry, CallerLineCapacity> entries;
    int16_t count = 0;
};

ShortText MakeTimeKey(int16_t hour, int16_t minute);
// Exchange sort of entries 1..count by sortKey. Not stable: equal keys are never swapped with each
// other, but a swap with a third entry can carry one past its equal.
void SortCallerLines(CallerLineTable& table);
// The board's template must be loaded and its totals must count the day's callers: slots one more
// than the past callers, one on line for each caller on line.
void RenderReport(Board& board, const CallerDay& day);
