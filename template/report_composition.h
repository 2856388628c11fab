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

// A caller line's key, the login time "HHMM": the board keeps at most SortKeyCapacity of its
// characters. Held in its own few bytes, not as a 256-byte text, so that the table of 200 lines
// stays small enough for the allocator's ordinary blocks.
struct SortKey {
    uint8_t length = 0;
    std::array<uint8_t, SortKeyCapacity> chars{};
};
// The key of a text: its first SortKeyCapacity characters.
SortKey SortKeyOf(const ShortText& text);

struct CallerLineEntry {
    ShortText text;      // expanded caller-section line, or expanded ONLINE line
    SortKey sortKey;     // login time "HHMM"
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
