#pragma once
// The sample callers with every field at the longest a board gives it: the layout check runs the
// template with them too, so that a line that fits today's names still fits tomorrow's.

#include <string_view>

#include "run/caller_day.h"

// What the widest data hold, for the check's message.
inline constexpr std::string_view WidestCallersSummary =
    "names of 35 characters, counts of 5 digits, byte counts of 10, node 255, speed 115200";

// A past caller and a caller on line, as the samples are, and the built-in figures of the day.
const CallerDay& WidestCallerDay();
