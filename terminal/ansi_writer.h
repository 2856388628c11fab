#pragma once
// Writes one line to the console and ends it, acting on form feed, tab and ESC itself and
// collecting escape sequences; the collector outlives the line, so a sequence may span lines.

#include <array>
#include <cstdint>

#include "text/short_text.h"

struct EscapeCollector {
    bool collecting;
    bool afterEscape;   // the previous character was ESC, so "[" must follow
    ShortText sequence; // from the "[" to the final character; the ESC is never stored
};

// The characters that end a sequence. No other does: not h, l, n, M, nor the carriage return.
inline constexpr std::array<uint8_t, 13> SequenceTerminators = {
    14,  // Ctrl-N
    'A', 'B', 'C', 'D', 'H', 'J', 'K', 'f', 'k', 'm', 's', 'u',
};

inline constexpr uint8_t TabStopSpacing = 8;

void ResetEscapeCollector();
const EscapeCollector& CurrentEscapeCollector();

void WriteAnsiLine(ShortText line);
