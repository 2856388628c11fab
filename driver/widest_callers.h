#pragma once
// The sample callers with every field at the longest a board gives it: the layout check runs the
// template with them too, so that a line that fits today's names still fits tomorrow's.

#include <cstdint>
#include <string_view>

// What the widest data hold, for the check's message.
inline constexpr std::string_view WidestCallersSummary =
    "names of 35 characters, counts of 5 digits, byte counts of 10, node 255, speed 115200";

// Like FillSampleCaller and FillSampleOnlineCaller: a past caller and a caller on line.
void FillWidestCaller(int16_t index);
void FillWidestOnlineCaller(int16_t index);
