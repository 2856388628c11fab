/*
 * Plays escape sequences on a fresh Terminal and compares the resulting screen with tables of
 * expected text, cursor positions, colours and flags. Each table row goes through RunCase, which
 * writes the prelude, moves to the start position, hands the sequences to ExecuteEscape one after
 * another and only then checks. Colours, bold and blink flags and a saved position therefore carry
 * over between the sequences of one case, while no case sees what another left behind. Rows,
 * columns and parameters are plain numbers from the terminal's own grid, which counts from 1 to
 * column 80 and row 25.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "terminal/console.h"
#include "terminal/escape_interpreter.h"
#include "test_support.h"

namespace {
// Starts from the reset screen with `prelude` written at column 1, row 1, goes to the start
// position and executes the sequences in order; the expectations hold after the last one.
struct EscapeCase {
    // A later sequence meets the state the earlier ones left: after "[31;1m" the text is still
    // dark red 0x04, but bold stays on and makes the following "[32m" bright green, 0x0A.
    std::vector<std::string> sequences;  // each without its ESC
    uint8_t startColumn = 1;
    uint8_t startRow = 1;
    // Without a default on purpose of the table's meaning: a case that leaves it out expects 0,
    // which no cursor position counted from 1 can match.
    uint8_t column;
    uint8_t row;
    // The low four bits are the foreground, the next three the background and the top bit blink:
    // 0x84 is blinking red on black, 0x1C bright red on blue.
    TextAttribute attribute = StartAttribute;
    // The flag kept for later sequences, not the brightness of the current colour: "[31;1m"
    // expects it set although the attribute is still 0x04.
    bool bold = false;
    bool blink = false;
    std::string prelude = "";
    std::map<int, std::string> rows = {};  // rows not listed must be as the prelude left them
    // Column, row and attribute of single cells; a blank cell looks the same in a row's text
    // whatever its colour, so clears need this check as well.
    std::vector<CellCheck> cells = {};
};

void RunCase(const EscapeCase& c) {
    std::string name;
    for (const std::string& sequence : c.sequences) name += "ESC" + sequence + " ";
    SCOPED_TRACE(name + "from " + std::to_string(c.startColumn) + "," + std::to_string(c.startRow));
    Terminal terminal;
    ConsoleWriteText(terminal.console, ShortText::From(c.prelude));
    // Writing the prelude leaves the cursor behind its last character, so the start position has
    // to be set afterwards.
    ConsoleGoto(terminal.console, c.startColumn, c.startRow);
    for (const std::string& sequence : c.sequences) ExecuteEscape(terminal, ShortText::From(sequence));

    const ConsoleScreen& screen = ConsoleInOrder(terminal.console);
    // All rows are compared, not just the listed ones, so a sequence that also writes, clears or
    // scrolls elsewhere fails the case.
    for (int row = 1; row <= ScreenRows; ++row) {
        const auto expected = c.rows.find(row);
        const std::string unchanged = row == 1 ? c.prelude : "";
        EXPECT_EQ(ScreenRow(screen, row), expected == c.rows.end() ? unchanged : expected->second) << "row " << row;
    }
    EXPECT_EQ(screen.column, c.column);
    EXPECT_EQ(screen.row, c.row);
    EXPECT_EQ(screen.attribute, c.attribute);
    EXPECT_EQ(terminal.graphics.boldOn, c.bold);
    EXPECT_EQ(terminal.graphics.blinkOn, c.blink);
    ExpectCells(screen, c.cells);
}
}  // namespace

// Expected results depend on the order inside a sequence as well as between sequences. "[44;2J"
// clears to blue, 0x17, in both corners, while "[2;44J" clears to 0x07 and turns blue only
// afterwards. "[100m" is read as 10, which changes nothing, and 0, which resets to 0x07; "[3132m"
// is red, then green, and ends at 0x02.
TEST(EscapeInterpreter, Colours) {
    // clang-format off
    const std::vector<EscapeCase> cases = {
        // Bold before the colour brightens it; bold after it only lasts for the next sequence.
        {.sequences = {"[1;31m"}, .column = 1, .row = 1, .attribute = 0x0C, .bold = true},
        {.sequences = {"[31;1m"}, .column = 1, .row = 1, .attribute = 0x04, .bold = true},
        {.sequences = {"[31;1m", "[32m"}, .column = 1, .row = 1, .attribute = 0x0A, .bold = true},
        {.sequences = {"[5;31m"}, .column = 1, .row = 1, .attribute = 0x84, .blink = true},
        {.sequences = {"[1;5;37m"}, .column = 1, .row = 1, .attribute = 0x8F, .bold = true, .blink = true},
        // A reset keeps the colours that the same sequence gave.
        {.sequences = {"[44m", "[33;0m"}, .column = 1, .row = 1, .attribute = 0x06},
        {.sequences = {"[31m", "[44;0m"}, .column = 1, .row = 1, .attribute = 0x17},
        {.sequences = {"[1;5;31;44m", "[0m"}, .column = 1, .row = 1, .attribute = 0x07},
        {.sequences = {"[1;5;31;44m", "[0J"}, .column = 1, .row = 1, .attribute = 0x07, .prelude = "kept"},
        {.sequences = {"[0;1m"}, .column = 1, .row = 1, .attribute = 0x0F, .bold = true},
        {.sequences = {"[1;0m"}, .column = 1, .row = 1, .attribute = 0x07},
        {.sequences = {"[0m", "[5m"}, .column = 1, .row = 1, .attribute = 0x87, .blink = true},
        {.sequences = {"[0m", "[m"}, .column = 1, .row = 1, .attribute = 0x0F},
        // The current foreground starts as black, so bold alone gives dark grey.
        {.sequences = {"[1m"}, .column = 1, .row = 1, .attribute = 0x08, .bold = true},
        {.sequences = {"[m"}, .column = 1, .row = 1, .attribute = 0x08},
        {.sequences = {"[34m", "[44m"}, .column = 1, .row = 1, .attribute = 0x11},
        {.sequences = {"[34m", "[1;44m"}, .column = 1, .row = 1, .attribute = 0x19, .bold = true},
        // Digits are read two at a time, and other parameters change nothing.
        {.sequences = {"[1;31;44m", "[100m"}, .column = 1, .row = 1, .attribute = 0x07},
        {.sequences = {"[31m", "[7;22;39;49;91m"}, .column = 1, .row = 1, .attribute = 0x0C},
        // The numbers just past each colour range, 38 and 48, are no colours either.
        {.sequences = {"[31;44m", "[48m"}, .column = 1, .row = 1, .attribute = 0x1C},
        {.sequences = {"[31;44m", "[38m"}, .column = 1, .row = 1, .attribute = 0x1C},
        {.sequences = {"[31m", "[;;44m"}, .column = 1, .row = 1, .attribute = 0x14},
        {.sequences = {"[3132m"}, .column = 1, .row = 1, .attribute = 0x02},
        // Parameter 2 clears with the attribute in force when it comes.
        {.sequences = {"[44;2J"}, .startColumn = 9, .startRow = 9, .column = 1, .row = 1, .attribute = 0x17,
         .prelude = "gone", .rows = {{1, ""}}, .cells = {{1, 1, 0x17}, {80, 25, 0x17}}},
        {.sequences = {"[2;44J"}, .startColumn = 9, .startRow = 9, .column = 1, .row = 1, .attribute = 0x17,
         .prelude = "gone", .rows = {{1, ""}}, .cells = {{1, 1, 0x07}, {80, 25, 0x07}}},
        {.sequences = {"[2m"}, .startColumn = 9, .startRow = 9, .column = 1, .row = 1, .attribute = 0x07,
         .prelude = "gone", .rows = {{1, ""}}},
        {.sequences = {"[s", "[5;5H", "[31m", "[u"}, .startColumn = 30, .startRow = 10, .column = 30, .row = 10,
         .attribute = 0x04},
    };
    // clang-format on
    for (const EscapeCase& c : cases) RunCase(c);
}

// ANSI and the console number red and blue the other way round: ANSI 1 is console 4 and ANSI 4 is
// console 1, so "[31m" gives 0x04 and "[34m" 0x01. A background goes into the high digit above the
// untouched foreground 7, as in "[41m" with 0x47.
TEST(EscapeInterpreter, EveryColourNumber) {
    // ANSI black, red, green, yellow, blue, magenta, cyan, white as console colours, written out
    // here rather than taken from the interpreter's tables.
    struct ColourCase {
        const char* sequence;
        TextAttribute attribute;
        bool bold = false;
    };
    const ColourCase cases[] = {
        {"[30m", 0x00},         {"[31m", 0x04},         {"[32m", 0x02},         {"[33m", 0x06},
        {"[34m", 0x01},         {"[35m", 0x05},         {"[36m", 0x03},         {"[37m", 0x07},
        {"[1;30m", 0x08, true}, {"[1;31m", 0x0C, true}, {"[1;32m", 0x0A, true}, {"[1;33m", 0x0E, true},
        {"[1;34m", 0x09, true}, {"[1;35m", 0x0D, true}, {"[1;36m", 0x0B, true}, {"[1;37m", 0x0F, true},
        {"[40m", 0x07},         {"[41m", 0x47},         {"[42m", 0x27},         {"[43m", 0x67},
        {"[44m", 0x17},         {"[45m", 0x57},         {"[46m", 0x37},         {"[47m", 0x77},
    };
    // A new terminal for each number keeps the background rows at foreground 7; on a shared one
    // the colour before would show through.
    for (const ColourCase& c : cases) {
        RunCase({.sequences = {c.sequence}, .column = 1, .row = 1, .attribute = c.attribute, .bold = c.bold});
    }
}

// A relative move is made whole or not at all: five right from column 75 lands on 80, from 76 it
// would reach 81 and the cursor stays. "[123C" from column 1 moves by the first two digits, 12, to
// column 13. For positions an empty parameter counts as 1, while 0 or a number past row 25 or
// column 80 leaves the cursor where it was.
TEST(EscapeInterpreter, CursorMovesAndPositions) {
    // clang-format off
    const std::vector<EscapeCase> cases = {
        {.sequences = {"[5C"}, .startColumn = 75, .startRow = 3, .column = 80, .row = 3},
        {.sequences = {"[5C"}, .startColumn = 76, .startRow = 3, .column = 76, .row = 3},
        {.sequences = {"[3D"}, .startColumn = 3, .startRow = 3, .column = 3, .row = 3},
        {.sequences = {"[3D"}, .startColumn = 4, .startRow = 3, .column = 1, .row = 3},
        {.sequences = {"[A"}, .startColumn = 10, .startRow = 1, .column = 10, .row = 1},
        {.sequences = {"[2A"}, .startColumn = 10, .startRow = 3, .column = 10, .row = 1},
        {.sequences = {"[B"}, .startColumn = 10, .startRow = 25, .column = 10, .row = 25},
        {.sequences = {"[24B"}, .startColumn = 10, .startRow = 1, .column = 10, .row = 25},
        {.sequences = {"[C"}, .startColumn = 10, .startRow = 5, .column = 11, .row = 5},
        {.sequences = {"[0C"}, .startColumn = 10, .startRow = 5, .column = 10, .row = 5},
        {.sequences = {"[123C"}, .startColumn = 1, .startRow = 5, .column = 13, .row = 5},
        {.sequences = {"[;5C"}, .startColumn = 1, .startRow = 5, .column = 2, .row = 5},
        {.sequences = {"[99D"}, .startColumn = 80, .startRow = 5, .column = 80, .row = 5},
        // A move never touches colours.
        {.sequences = {"[1;31m", "[3C"}, .column = 4, .row = 1, .attribute = 0x0C, .bold = true},

        {.sequences = {"[H"}, .startColumn = 40, .startRow = 12, .column = 1, .row = 1},
        {.sequences = {"[;H"}, .startColumn = 40, .startRow = 12, .column = 1, .row = 1},
        {.sequences = {"[5H"}, .startColumn = 40, .startRow = 12, .column = 1, .row = 5},
        {.sequences = {"[5;H"}, .startColumn = 40, .startRow = 12, .column = 1, .row = 5},
        {.sequences = {"[;10H"}, .startColumn = 40, .startRow = 12, .column = 10, .row = 1},
        {.sequences = {"[10;20H"}, .startColumn = 40, .startRow = 12, .column = 20, .row = 10},
        {.sequences = {"[10;20f"}, .startColumn = 40, .startRow = 12, .column = 20, .row = 10},
        {.sequences = {"[5,7H"}, .startColumn = 40, .startRow = 12, .column = 7, .row = 5},
        {.sequences = {"[05;7H"}, .startColumn = 40, .startRow = 12, .column = 7, .row = 5},
        {.sequences = {"[5;7;9H"}, .startColumn = 40, .startRow = 12, .column = 7, .row = 5},
        {.sequences = {"[25;80H"}, .startColumn = 40, .startRow = 12, .column = 80, .row = 25},
        {.sequences = {"[123;5H"}, .startColumn = 40, .startRow = 12, .column = 1, .row = 12},
        {.sequences = {"[0;0H"}, .startColumn = 40, .startRow = 12, .column = 40, .row = 12},
        {.sequences = {"[30;1H"}, .startColumn = 40, .startRow = 12, .column = 40, .row = 12},
        {.sequences = {"[1;81H"}, .startColumn = 40, .startRow = 12, .column = 40, .row = 12},

        {.sequences = {"[u"}, .startColumn = 30, .startRow = 10, .column = 30, .row = 10},
        {.sequences = {"[s", "[H", "[5B", "[u"}, .startColumn = 30, .startRow = 10, .column = 30, .row = 10},
        {.sequences = {"[s", "[2J", "[u"}, .startColumn = 30, .startRow = 10, .column = 30, .row = 10},
        {.sequences = {"[s", "[20;60H", "[s", "[H", "[u"}, .startColumn = 30, .startRow = 10, .column = 60, .row = 20},
    };
    // clang-format on
    for (const EscapeCase& c : cases) RunCase(c);
}

// Clearing colours the cells from the cursor to column 80 with the current attribute and leaves
// the cursor in place. A sequence shown as text is followed by a new line: "[12\x0e" from column
// 5, row 2 ends at column 1, row 3. On row 25 that new line scrolls, so "[5h" is found on row 24.
TEST(EscapeInterpreter, ClearToEndOfRowAndShowAsText) {
    // clang-format off
    const std::vector<EscapeCase> cases = {
        {.sequences = {"[44m", "[K"}, .startColumn = 4, .startRow = 1, .column = 4, .row = 1, .attribute = 0x17,
         .prelude = "abcdefgh", .rows = {{1, "abc"}}, .cells = {{3, 1, 0x07}, {4, 1, 0x17}, {80, 1, 0x17}, {1, 2, 0x07}}},
        // Parameters are ignored: 2 clears only to the end of the row, like 0 and 1.
        {.sequences = {"[2k"}, .startColumn = 6, .startRow = 1, .column = 6, .row = 1, .prelude = "abcdefgh",
         .rows = {{1, "abcde"}}},
        {.sequences = {"[1K"}, .startColumn = 1, .startRow = 1, .column = 1, .row = 1, .prelude = "abcdefgh",
         .rows = {{1, ""}}},
        {.sequences = {"[12\x0e"}, .startColumn = 5, .startRow = 2, .column = 1, .row = 3,
         .rows = {{2, "    [12\x0e"}}},
        {.sequences = {"[1;31\x0e"}, .column = 1, .row = 2, .rows = {{1, "[1;31\x0e"}}},
        // What the writer hands over when a sequence outgrows its text: no final it knows.
        {.sequences = {"[5h"}, .startColumn = 1, .startRow = 25, .column = 1, .row = 25, .rows = {{24, "[5h"}}},
    };
    // clang-format on
    for (const EscapeCase& c : cases) RunCase(c);
}
