#pragma once
// The art's fields as the board fills them in a run: the values each field gets for the header,
// for every caller in the board's order and for the footer, found by the board's own expander,
// and from them the screen a keep-macros template must show.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "art_import/art_layout.h"
#include "macros/board_records.h"
#include "run/clock_values.h"

using ExpectedScreen = std::array<BoardRow, ScreenRows>;

// The longest value any field gets with the samples, with `day` when given, and with the widest
// values a board gives, set in each field; otherwise the field whose filling stops the board.
std::optional<ArtRefusal> MeasureFields(std::vector<LiveField>& fields, const ClockReading& clock,
                                        const CallerDay* day);
// How many copies of the caller block the board draws in a run of `day`: one for each caller it
// lists. nullptr: the two samples.
int32_t CallerCopies(const ClockReading& clock, const CallerDay* day);
// The screen the template must show: the art, every field filled and cut where it ends, one copy
// of the caller block for each caller the list area holds. nullptr: the two samples.
ExpectedScreen ExpectScreen(std::span<const BoardRow> rows, const ArtLayout& layout, const ClockReading& clock,
                            const CallerDay* day);
