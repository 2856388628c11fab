#pragma once
// The clock of a run (ClockReading, in the board's records): read from the system when the run
// starts, or given as "YYYY-MM-DD HH:MM"; and the day's total minutes split into hours and
// minutes through the real arithmetic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "macros/board_records.h"

// The platform's local date and time of this moment.
ClockReading ReadSystemClock();
// The clock given (--at), else the system clock of this moment.
inline ClockReading GivenClockOrNow(const std::optional<ClockReading>& given) {
    return given ? *given : ReadSystemClock();
}

// totalHours and totalRestMinutes from totalMinutes.
void SplitTotalMinutes(RunTotals& totals);

// The years a clock may be given in: those a login date packs.
inline constexpr uint16_t FirstClockYear = LoginDateFirstYear;
inline constexpr uint16_t LastClockYear = LoginDateLastYear;
// "YYYY-MM-DD HH:MM" with a real calendar date in the years 1980..2107; otherwise empty and
// `error` says what is wrong.
std::optional<ClockReading> ParseClockText(std::string_view text, std::string& error);
// The digits at [start, start + count) of `text` as a number; empty if any is not a digit.
std::optional<uint16_t> DecimalDigitsAt(std::string_view text, size_t start, size_t count);
