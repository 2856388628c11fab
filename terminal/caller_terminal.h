#pragma once
// The screen a caller's terminal draws from the stream the board sends: a small VT-style screen
// that reads the bytes one by one under one row of TerminalProfiles. Bytes 0x80-0xFF are always
// drawn as code-page-437 glyphs, as callers set their terminals for a board.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"
#include "terminal/presenter.h"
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
// The caller's screen as the preview presents it, in the terminal's palette and with its blink.
std::string PresentCallerScreen(const CallerScreen& shown, const TerminalProfile& profile, PresentationMode mode);

// A run of cells of one row, 1-based and inclusive, as the tools mark them.
struct CellSpan {
    uint8_t row;
    uint8_t firstColumn;
    uint8_t lastColumn;
};

// Where a caller's screen looks different from the board's, row by row and left to right: a cell
// differs in its glyph or attribute, except that blanks differ only in their background and blink
// (an unseen foreground is no difference). Rows past the terminal's own are blank on its screen.
std::vector<CellSpan> DifferingCells(const ConsoleScreen& board, const ConsoleScreen& shown);
