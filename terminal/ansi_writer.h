#pragma once
// Writes one line to the console and ends it, acting on form feed, tab and ESC itself and
// collecting escape sequences; the collector outlives the line, so a sequence may span lines.

#include <array>
#include <cstdint>

#include "terminal/escape_interpreter.h"
#include "terminal/terminal.h"
#include "text/short_text.h"

// The characters that end a sequence: the interpreter's final characters, and no other.
inline constexpr std::array<uint8_t, FinalCharacters.size()> SequenceTerminators = [] {
    std::array<uint8_t, FinalCharacters.size()> terminators{};
    for (size_t i = 0; i < FinalCharacters.size(); ++i) terminators[i] = static_cast<uint8_t>(FinalCharacters[i]);
    return terminators;
}();

inline constexpr uint8_t TabStopSpacing = 8;

void WriteAnsiLine(Terminal& terminal, ShortText line);
