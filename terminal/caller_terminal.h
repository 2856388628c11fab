#pragma once
// The screen a caller's terminal draws from the stream the board sends: a small VT-style screen
// that reads the bytes one by one under one row of TerminalProfiles. Bytes 0x80-0xFF are always
// drawn as code-page-437 glyphs, as callers set their terminals for a board.

#include <cstdint>
#include <memory>
#include <string_view>

#include "terminal/console.h"
#include "terminal/terminal.h"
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

class VtScreen;

// The same screen fed a piece of the stream at a time, for following the stream beside the
// board's own screen.
class CallerTerminal {
public:
    explicit CallerTerminal(const TerminalProfile& profile);
    ~CallerTerminal();
    CallerTerminal(CallerTerminal&&) noexcept;
    CallerTerminal& operator=(CallerTerminal&&) noexcept;

    void Feed(std::string_view bytes);
    // The screen as it stands, the cursor and the attribute the next glyph takes included.
    const CallerScreen& Screen();
    // Takes the board's screen as its own from here on: the cells of its rows, the cursor (no wrap
    // owed), the colours with bold and blink, the place ESC[s saved. What the terminal keeps
    // beyond the board (a sequence being read, autowrap) stays.
    void Adopt(const ConsoleScreen& screen, const GraphicsState& graphics, SavedCursor saved);

private:
    std::unique_ptr<VtScreen> screen_;
};
