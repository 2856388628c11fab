#pragma once
// Expands the "@" macros and "$PERCENT(" of one template line in place: up to five passes over the
// catalogue while an "@" remains, each replacing the first occurrence of every macro, then up to
// five percent passes while a lower-case "$percent" remains.

#include <cstdint>

#include "text/short_text.h"

inline constexpr uint8_t MacroPassLimit = 5;
inline constexpr uint8_t PercentPassLimit = 5;

void ExpandMacros(ShortText& line);
