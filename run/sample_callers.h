#pragma once
// The two built-in sample callers, one who called and logged off, one who is still on line, and
// the day's built-in figures that the report and the totals macros show.

#include <cstdint>

#include "macros/board_records.h"

inline constexpr int16_t BuiltInTotalMinutes = 21;
inline constexpr uint16_t BuiltInNewUsers = 1;

// Both callers logged in today: their login date is the run's.
const CallerDay& SampleCallerDay();
