#pragma once
// The two built-in sample callers: one who called and logged off, one who is still on line.

#include <cstdint>

// Every field of currentCaller, loginDate packed from today's clockValues.
void FillSampleCaller(int16_t index);
// Every field of currentCaller except loginDate, which keeps the past caller's date.
void FillSampleOnlineCaller(int16_t index);
