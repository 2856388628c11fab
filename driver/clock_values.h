#pragma once
// Reads the date and time once at start-up into clockValues and splits the day's total minutes
// into hours and minutes through the real arithmetic.

#include <cstdint>
#include <optional>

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

void ComputeClockValues(const ClockReading& now);
