/*
 * Feeds whole lines to the ANSI writer and compares the screen they leave: rows, cursor, current
 * attribute and, where listed, single cells. Each WriterCase is played by RunCase on a Terminal of
 * its own, so no case depends on another, while the lines within a case share that Terminal and
 * can show a sequence going on over a line end. The writer ends every line it is given with a line
 * end, so the expected cursor is in column 1, below the last text unless the screen scrolled.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "terminal/ansi_writer.h"
#include "terminal/console.h"
#include "terminal/escape_interpreter.h"
#include "test_support.h"

namespace {
// A string of its own, joined with +, because a hexadecimal escape takes in every hex digit after
// it: "\x1bbc" would be one escape. The expected rows that need ESC before b or c split the
// literal for the same reason.
const std::string Esc = "\x1b";
const std::string CtrlN = "\x0e";

// Starts from the reset screen, the text `prelude` written at column 1, row 1 and the cursor
// put at the start position, then writes the lines in order.
struct WriterCase {
    // The cases name these fields in designated initializers, which must keep the order of
    // declaration; a field with a default may be left out.
    const char* name;
    std::vector<std::string> lines;
    std::map<int, std::string> rows;  // every row not listed must be empty
    uint8_t column;
    uint8_t row;
    // The attribute in force after the last line, which need not be that of a cell already drawn;
    // those are checked through cells.
    TextAttribute attribute = StartAttribute;
    // Written straight to the console, not through the writer, so it gets no line end of its own:
    // "\n\nabc" puts abc in row 3 and stays there.
    std::string prelude = "";
    uint8_t startColumn = 1;
    uint8_t startRow = 1;
    // Given as column, row, attribute: {80, 25, 0x47} is the last cell of the screen.
    std::vector<CellCheck> cells = {};
};

void RunCase(const WriterCase& c) {
    SCOPED_TRACE(c.name);
    Terminal terminal;
    ConsoleWriteText(terminal.console, ShortText::From(c.prelude));
    // Comes after the prelude, whose text moves the cursor.
    ConsoleGoto(terminal.console, c.startColumn, c.startRow);
    for (const std::string& line : c.lines) {
        // A fatal check: it leaves RunCase at once, since a line that does not fit a ShortText
        // would not be the text the case describes.
        ASSERT_LE(line.size(), size_t{ShortTextCapacity});
        const ShortText text = ShortText::From(line);
        WriteAnsiLine(terminal, text);
        EXPECT_EQ(text.View(), line) << "the caller's text is left unchanged";
    }

    // After the case that scrolls from row 25, the stored rows no longer begin with the top one,
    // so the raw cells would not match.
    const ConsoleScreen& screen = ConsoleInOrder(terminal.console);
    ExpectScreenRows(screen, c.rows);
    EXPECT_EQ(screen.column, c.column);
    EXPECT_EQ(screen.row, c.row);
    EXPECT_EQ(screen.attribute, c.attribute);
    ExpectCells(screen, c.cells);
}
}  // namespace

// The tab cases follow 8 - column % 8 blanks: 7 from column 1, 1 from column 7, 8 from column 8.
// From column 80 that is one blank in the last column and seven in the next row, so c lands in
// column 8. A tab or form feed inside a sequence acts at once and is not collected, so "[3", form
// feed, "1m" still reads as 31. In the last case c replaces b, the carriage return lets d replace
// a, and e then replaces c, which leaves "de".
TEST(AnsiWriter, PlainLinesTabsAndFormFeeds) {
    // clang-format off
    const std::vector<WriterCase> cases = {
        {.name = "an empty line writes only a line end", .lines = {""}, .rows = {{3, "abc"}}, .column = 1, .row = 4,
         .prelude = "\n\nabc", .startColumn = 5, .startRow = 3},
        {.name = "text and a line end", .lines = {"ab", "c"}, .rows = {{1, "ab"}, {2, "c"}}, .column = 1, .row = 3},
        {.name = "tab from column 1", .lines = {"ab\tc"}, .rows = {{1, "ab     c"}}, .column = 1, .row = 2},
        {.name = "tab from column 7 writes one blank", .lines = {"\tc"}, .rows = {{1, "abcdef c"}}, .column = 1, .row = 2,
         .prelude = "abcdefgh", .startColumn = 7},
        {.name = "tab from column 8 writes eight blanks", .lines = {"ab\tc"},
         .rows = {{1, std::string(7, ' ') + "ab      c"}}, .column = 1, .row = 2, .startColumn = 8},
        {.name = "tab blanks overwrite what was there", .lines = {"\t"}, .rows = {{1, "ab     hij"}}, .column = 1, .row = 2,
         .prelude = "abcdefghij", .startColumn = 3},
        {.name = "tab from column 80 wraps and goes on to column 8", .lines = {"\tc"},
         .rows = {{1, std::string(79, 'x')}, {2, "       c"}}, .column = 1, .row = 3, .prelude = std::string(80, 'x'),
         .startColumn = 80},
        {.name = "tab from column 80 of row 25 scrolls", .lines = {"\tc"},
         .rows = {{23, "z"}, {24, "       c"}}, .column = 1, .row = 25, .prelude = std::string(24, '\n') + "z",
         .startColumn = 80, .startRow = 25},
        {.name = "tab blanks carry the current background", .lines = {Esc + "[44m\tX" + Esc + "[40mY"},
         .rows = {{1, "       XY"}}, .column = 1, .row = 2,
         .cells = {{1, 1, 0x17}, {7, 1, 0x17}, {8, 1, 0x17}, {9, 1, 0x07}, {10, 1, 0x07}}},
        {.name = "form feed mid-line clears and homes", .lines = {"ab\fcd"}, .rows = {{1, "cd"}}, .column = 1, .row = 2,
         .prelude = "\n\nold"},
        {.name = "form feed clears with the current attribute", .lines = {Esc + "[41mab\f"}, .rows = {}, .column = 1,
         .row = 2, .attribute = 0x47, .prelude = "old", .cells = {{1, 1, 0x47}, {80, 25, 0x47}}},
        {.name = "form feed inside a sequence acts and the sequence goes on", .lines = {"ab" + Esc + "[3\f1mX"},
         .rows = {{1, "X"}}, .column = 1, .row = 2, .attribute = 0x04, .prelude = "\nold", .cells = {{1, 1, 0x04}}},
        {.name = "form feed between ESC and [", .lines = {"ab" + Esc + "\f[31mX"}, .rows = {{1, "X"}}, .column = 1,
         .row = 2, .attribute = 0x04},
        {.name = "tab inside a sequence acts and is not collected", .lines = {"a" + Esc + "[3\t1mX"},
         .rows = {{1, "a      X"}}, .column = 1, .row = 2, .attribute = 0x04, .cells = {{8, 1, 0x04}}},
        {.name = "other control codes go to the console", .lines = {"ab\bc\rd\ae"}, .rows = {{1, "de"}}, .column = 1,
         .row = 2},
    };
    // clang-format on
    for (const WriterCase& c : cases) RunCase(c);
}

// Covers how a sequence starts, goes on and is given up. After "[1m" the foreground is 8, the
// bright form of the starting colour 0; ESC X drops bold but not the colour on the console, so
// only the following 31 shows the change, as 4 and not 12. In "[1", ESC, "[31m" the second "[" is
// collected and takes the separator's place, so 1 and 31 together give 0x0C. A carriage return
// that abandons a sequence does not move the cursor: "bcm" follows the a and does not overwrite
// it.
TEST(AnsiWriter, EscapeCollection) {
    // A sequence of 256 and more characters: the "[", 253 x from the first line, then y's.
    const std::string longFirst = Esc + "[" + std::string(253, 'x');
    // What is kept is 1 + 253 + 1 = 255 characters, so one of the five y's is shown and the
    // closing m is not. They start in row 2, after the first line's line end, fill three rows and
    // take 15 columns of row 5; the line end after them puts Z in row 6.
    const std::string longShown = "[" + std::string(253, 'x') + "y";
    // clang-format off
    const std::vector<WriterCase> cases = {
        {.name = "a whole sequence", .lines = {"a" + Esc + "[1;31mb"}, .rows = {{1, "ab"}}, .column = 1, .row = 2,
         .attribute = 0x0C, .cells = {{1, 1, 0x07}, {2, 1, 0x0C}}},
        {.name = "ESC X shows the ESC, drops the X and clears bold",
         .lines = {Esc + "[1ma" + Esc + "Xb" + Esc + "[31mc"}, .rows = {{1, "a\x1b" "bc"}}, .column = 1, .row = 2,
         .attribute = 0x04, .cells = {{1, 1, 0x08}, {2, 1, 0x08}, {4, 1, 0x04}}},
        {.name = "ESC X clears blink", .lines = {Esc + "[5m" + Esc + "X" + Esc + "[31mc"}, .rows = {{1, "\x1b" "c"}},
         .column = 1, .row = 2, .attribute = 0x04},
        {.name = "ESC ESC [ starts one sequence", .lines = {Esc + Esc + "[31mX"}, .rows = {{1, "X"}}, .column = 1,
         .row = 2, .attribute = 0x04},
        {.name = "a sequence split across two lines", .lines = {"ab" + Esc + "[1;3", "1mX"},
         .rows = {{1, "ab"}, {2, "X"}}, .column = 1, .row = 3, .attribute = 0x0C, .cells = {{1, 2, 0x0C}}},
        {.name = "ESC at the end of a line, [2J on the next", .lines = {"ab" + Esc, "[2Jcd"}, .rows = {{1, "cd"}},
         .column = 1, .row = 2, .prelude = "\n\nold"},
        {.name = "empty lines inside a sequence", .lines = {Esc + "[3", "", "1mX"}, .rows = {{3, "X"}}, .column = 1,
         .row = 4, .attribute = 0x04},
        {.name = "ESC inside a sequence continues it", .lines = {Esc + "[1" + Esc + "[31mX"}, .rows = {{1, "X"}},
         .column = 1, .row = 2, .attribute = 0x0C, .cells = {{1, 1, 0x0C}}},
        {.name = "ESC inside a sequence followed by another character abandons it",
         .lines = {Esc + "[1;" + Esc + "X31mY"}, .rows = {{1, "\x1b" "31mY"}}, .column = 1, .row = 2},
        {.name = "a sequence ending in h collects text until a terminator",
         .lines = {"a" + Esc + "[?7hidden text, then", "either 0;31mZ"}, .rows = {{1, "a"}, {2, "Z"}}, .column = 1,
         .row = 3, .attribute = 0x04},
        {.name = "l, n and M do not end a sequence", .lines = {"a" + Esc + "[lnM;32mZ"}, .rows = {{1, "aZ"}},
         .column = 1, .row = 2, .attribute = 0x02},
        {.name = "carriage return inside a sequence abandons it", .lines = {"a" + Esc + "[31\rbcm"},
         .rows = {{1, "abcm"}}, .column = 1, .row = 2},
        {.name = "carriage return between ESC and [ is shown as the ESC", .lines = {"a" + Esc + "\rbc"},
         .rows = {{1, "a\x1b" "bc"}}, .column = 1, .row = 2},
        {.name = "a Ctrl-N sequence is shown as text with a line end", .lines = {Esc + "[12" + CtrlN + "Z"},
         .rows = {{1, "[12" + CtrlN}, {2, "Z"}}, .column = 1, .row = 3},
        {.name = "more than 255 collected characters: the first 255 are shown as text",
         .lines = {longFirst, "yyyyym" + std::string("Z")},
         .rows = {{2, longShown.substr(0, 80)}, {3, longShown.substr(80, 80)}, {4, longShown.substr(160, 80)},
                  {5, longShown.substr(240)}, {6, "Z"}},
         .column = 1, .row = 7},
    };
    // clang-format on
    for (const WriterCase& c : cases) RunCase(c);
}

// The cases are written out by hand, one for each entry of FinalCharacters, so a new final
// character needs a case here. For D, column 6 less 2 is 4 and Z replaces the d. For s, the cursor
// is saved at column 3, ab is drawn from there, and after the jump to row 5 the restore lets Z
// replace the a. The u case saves in one line and restores in the next, which shows that the saved
// cursor outlives a line: Z goes back to row 3.
TEST(AnsiWriter, EveryFinalCharacterEndsItsSequence) {
    // Each final character of the interpreter, written through the writer and followed by text: the
    // text after the sequence shows where the sequence left the cursor, and that it ended there.
    // clang-format off
    const std::vector<WriterCase> cases = {
        {.name = "A moves up", .lines = {Esc + "[2AZ"}, .rows = {{1, "    Z"}}, .column = 1, .row = 2,
         .startColumn = 5, .startRow = 3},
        {.name = "B moves down", .lines = {Esc + "[2BZ"}, .rows = {{3, "    Z"}}, .column = 1, .row = 4,
         .startColumn = 5},
        {.name = "C moves right", .lines = {Esc + "[3CZ"}, .rows = {{1, "   Z"}}, .column = 1, .row = 2},
        {.name = "D moves left", .lines = {Esc + "[2DZ"}, .rows = {{1, "abcZef"}}, .column = 1, .row = 2,
         .prelude = "abcdef", .startColumn = 6},
        {.name = "H positions", .lines = {Esc + "[3;5HZ"}, .rows = {{3, "    Z"}}, .column = 1, .row = 4},
        {.name = "f positions", .lines = {Esc + "[3;5fZ"}, .rows = {{3, "    Z"}}, .column = 1, .row = 4},
        {.name = "m sets colours", .lines = {Esc + "[35mZ"}, .rows = {{1, "Z"}}, .column = 1, .row = 2,
         .attribute = 0x05, .cells = {{1, 1, 0x05}}},
        {.name = "J sets colours like m", .lines = {Esc + "[36JZ"}, .rows = {{1, "Z"}}, .column = 1, .row = 2,
         .attribute = 0x03, .cells = {{1, 1, 0x03}}},
        {.name = "K clears to the end of the row", .lines = {Esc + "[KZ"}, .rows = {{1, "abZ"}}, .column = 1, .row = 2,
         .prelude = "abcdef", .startColumn = 3},
        {.name = "k clears to the end of the row", .lines = {Esc + "[kZ"}, .rows = {{1, "abZ"}}, .column = 1, .row = 2,
         .prelude = "abcdef", .startColumn = 3},
        {.name = "s saves the cursor", .lines = {Esc + "[sab" + Esc + "[5;5H" + Esc + "[uZ"}, .rows = {{1, "  Zb"}},
         .column = 1, .row = 2, .startColumn = 3},
        {.name = "u restores the cursor", .lines = {Esc + "[s", Esc + "[uZ"}, .rows = {{3, "  Z"}}, .column = 1,
         .row = 4, .startColumn = 3, .startRow = 3},
        {.name = "Ctrl-N shows the sequence as text", .lines = {Esc + "[1" + CtrlN + "Z"},
         .rows = {{1, "[1" + CtrlN}, {2, "Z"}}, .column = 1, .row = 3},
    };
    // clang-format on
    for (const WriterCase& c : cases) RunCase(c);
}

// A move reads its count at position 2, so leftovers would show as the older number. After 5 and
// then 2 the cursor is at 1 + 5 + 2 = 8. After the abandoned "[9" it must be at column 3; a 9
// still in front would send it to 10. In the ESC X case the ESC itself is drawn in column 1, so
// the move goes from 2 to 4. In the last case the line end has already brought the cursor back to
// column 1 before the second move.
TEST(AnsiWriter, EverySequenceStartsEmpty) {
    // A finished or abandoned sequence leaves nothing behind: the count of the next move is its own.
    // clang-format off
    const std::vector<WriterCase> cases = {
        {.name = "after a finished sequence", .lines = {Esc + "[5C" + Esc + "[2CZ"}, .rows = {{1, "       Z"}},
         .column = 1, .row = 2},
        {.name = "after a carriage return abandoned one", .lines = {Esc + "[9\r" + Esc + "[2CZ"},
         .rows = {{1, "  Z"}}, .column = 1, .row = 2},
        {.name = "after ESC and another character abandoned one", .lines = {Esc + "[7" + Esc + "X" + Esc + "[2CZ"},
         .rows = {{1, "\x1b  Z"}}, .column = 1, .row = 2},
        {.name = "after one that ended the line before", .lines = {Esc + "[9C", Esc + "[2CZ"},
         .rows = {{2, "  Z"}}, .column = 1, .row = 3},
    };
    // clang-format on
    for (const WriterCase& c : cases) RunCase(c);
}
