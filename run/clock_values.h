#pragma once
// The clock of a run: read once when the run starts (or given), turned into the values the
// macros print; and the day's total minutes split into hours and minutes through the real
// arithmetic.

#include <cstdint>
#include <optional>

#include "macros/run_records.h"

struct ClockReading {
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
};

// The platform's local date and time of this moment.
ClockReading ReadSystemClock();
// The clock given (--at), else the system clock of this moment.
inline ClockReading GivenClockOrNow(const std::optional<ClockReading>& given) {
    return given ? *given : ReadSystemClock();
}

constexpr ClockValues ClockValuesOf(const ClockReading& now) {
    return {now.day, now.month, now.year, now.hour, now.minute};
}
// totalHours and totalRestMinutes from totalMinutes.
void SplitTotalMinutes(RunTotals& totals);
