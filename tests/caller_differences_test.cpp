// The cells where a caller's terminal shows something else than the board: painted screens for
// the rule of a cell, and whole templates drawn by the board and by a caller's terminal.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run/program_run.h"
#include "terminal/caller_terminal.h"
#include "test_support.h"

namespace {
// Row and column count from 1, the cells array from 0. Nothing wraps, so the glyphs must fit in
// their row: "xyz" from column 78 takes columns 78 to 80.
void Paint(ConsoleScreen& screen, int row, int column, std::string_view glyphs, TextAttribute attribute = 0x07) {
    for (const char ch : glyphs) screen.cells[row - 1][column++ - 1] = {static_cast<uint8_t>(ch), attribute};
}

// Writes a span as row:first-last with a space after it, the last one included, so expected texts
// end in a space; no spans give "".
std::string Spans(const std::vector<CellSpan>& spans) {
    std::string text;
    for (const CellSpan& span : spans)
        text += std::to_string(span.row) + ":" + std::to_string(span.firstColumn) + "-" +
                std::to_string(span.lastColumn) + " ";
    return text;
}

TEST(CallerDifferences, ACellDiffersInWhatIsSeen) {
    struct PaintCase {
        const char* what;
        std::function<void(ConsoleScreen&)> shown;  // painted over the board's blank screen
        std::string spans;
    } const cases[] = {
        {"the same screen", [](ConsoleScreen&) {}, ""},
        {"a blank of another foreground, or another blank glyph",
         [](ConsoleScreen& s) {
             // Attribute 0x04 changes the foreground alone, which a blank does not show. Glyphs
             // 0xFF and 0 are drawn blank too, so no span is expected.
             Paint(s, 1, 1, " ", 0x04);
             Paint(s, 1, 2, "\xff");
             Paint(s, 1, 3, std::string(1, '\0'));
         },
         ""},
        {"a blank of another background, and one that blinks",
         [](ConsoleScreen& s) {
             // 0x17 sets a blue background and 0x87 the blink bit; either makes a blank count as
             // different.
             Paint(s, 2, 5, " ", 0x17);
             Paint(s, 3, 5, " ", 0x87);
         },
         "2:5-5 3:5-5 "},
        {"a glyph, or a glyph's colour",
         [](ConsoleScreen& s) {
             // Neighbouring cells that differ join into one span. The space in column 3 equals the
             // board's blank and parts "ab" from "c".
             Paint(s, 4, 1, "ab");
             Paint(s, 4, 3, " ");
             Paint(s, 4, 4, "c", 0x0F);
         },
         "4:1-2 4:4-4 "},
        {"runs that reach the last column and the last row",
         [](ConsoleScreen& s) {
             // Row 25 is painted before row 24, yet the spans come by row; a span ends at column
             // 80 and does not run on into the next row.
             Paint(s, 25, 78, "xyz");
             Paint(s, 24, 80, "w");
         },
         "24:80-80 25:78-80 "},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleScreen shown = StartScreen;
        c.shown(shown);
        EXPECT_EQ(Spans(DifferingCells(StartScreen, shown)), c.spans);
    }
}

// The board's run against the same run's stream on a caller's terminal.
TEST(CallerDifferences, TemplatesOnCallersTerminals) {
    const std::string full(80, 'x');
    struct TemplateCase {
        const char* what;
        std::vector<std::string> lines;  // the header's lines
        TerminalKind terminal;
        std::string spans;
    } const cases[] = {
        {"a line that fills column 80, then ends: the next line moves up a row on a deferred wrap",
         {full, "next"},
         TerminalKind::Putty,
         "6:1-4 7:1-4 "},
        {"the same line where the wrap comes at once", {full, "next"}, TerminalKind::Syncterm25, ""},
        // The cells erased in blue are alike but for row 25, which a 24-row terminal lacks.
        {"ESC[2J with a colour, without ESC[H: the cursor stays on a VT terminal",
         {"\x1b[33;44m\x1b[2Jok"},
         TerminalKind::Xterm,
         "1:1-2 5:1-2 25:1-80 "},
        {"row 25 written, then a line end: both scroll, a 24-row terminal a row higher",
         {"\x1b[25;1Hlow"},
         TerminalKind::Syncterm,
         "23:1-3 24:1-3 "},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The first header line is drawn in row 5, below the banner. A full line there sends the
        // board to row 6 at once and its line end to row 7, while PuTTY still owes the wrap and
        // puts "next" in row 6: hence 6:1-4 and 7:1-4.
        std::string bytes = "[HEADER_BEGIN]\r\n";
        for (const std::string& line : c.lines) bytes += line + "\r\n";
        bytes += "[USER]\r\n[HEADER_END]\r\n";
        RunInput input;
        input.templateBytes = bytes;
        input.clock = FixedClock;
        input.present = false;
        input.keepStream = true;
        // One run supplies both sides, its own screen and the stream that the terminal draws, so a
        // span can only come from how the two draw the same output.
        const RunOutput board = RunQuorvin(input);
        const CallerScreen shown = DrawCallerScreen(board.stream, ProfileOf(c.terminal));
        EXPECT_EQ(Spans(DifferingCells(board.screen, shown.screen)), c.spans);
    }
}
}  // namespace
