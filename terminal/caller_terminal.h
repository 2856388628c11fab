#pragma once
// The screen a caller's terminal draws from the stream the board sends: a small VT-style screen
// that reads the bytes one by one under one row of TerminalProfiles. Bytes 0x80-0xFF are always
// drawn as code-page-437 glyphs, as callers set their terminals for a board.

#include <cstdint>
#include <string_view>

#include "terminal/console.h"
#include "terminal/terminal_profiles.h"

// The caller's screen in the console's cells (rows past the terminal's own stay blank), and how
// to show a cell's blink bit: as blinking, or (PuTTY) as the bright half of the background.
struct CallerScreen {
    ConsoleScreen screen;
    uint8_t rows;
    bool blinkIsBrightBackground;
};

// What the terminal does with the whole stream, from a blank screen. Never for TerminalKind::Board,
// whose screen is the run's own.
CallerScreen DrawCallerScreen(std::string_view stream, const TerminalProfile& profile);
