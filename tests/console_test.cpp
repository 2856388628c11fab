/*
 * Drives the text console with short scripts and compares what they leave behind: rows, cursor,
 * attribute, bell and, where a break ends the run, the exit code. The tests hand their cases to
 * RunCase, which plays each on a new console, so a case describes only its own steps. Columns and
 * rows count from 1 on a screen of 80 by 25. An attribute byte holds the foreground in its low
 * four bits, the background in the next three and the blink in the top bit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "terminal/console.h"
#include "test_support.h"
#include "text/break_key.h"
#include "text/run_stop.h"

namespace {
void Write(Console& console, std::string_view text) { ConsoleWriteText(console, ShortText::From(text)); }

// A case names its fields in the order of declaration, as designated initialisers require. column
// and row have no default: left out they would be 0, which is no screen position.
struct ConsoleCase {
    const char* name;
    std::function<void(Console&)> act;
    std::map<int, std::string> rows;  // every row not listed must be empty
    uint8_t column;
    uint8_t row;
    TextAttribute attribute = StartAttribute;
    bool bellRang = false;
    std::vector<CellCheck> cells = {};
    int exitCode = -1;  // -1: the run goes on
};

void RunCase(const ConsoleCase& c) {
    SCOPED_TRACE(c.name);
    Console console;
    int exitCode = -1;
    // RunEnded leaves the act at the character where the break struck; catching it here lets the
    // screen be checked after the run has ended too.
    try {
        c.act(console);
    } catch (const RunEnded& ended) {
        exitCode = ended.exitCode;
    }
    const ConsoleScreen& screen = ConsoleInOrder(console);
    ExpectScreenRows(screen, c.rows);
    EXPECT_EQ(screen.column, c.column);
    EXPECT_EQ(screen.row, c.row);
    EXPECT_EQ(ConsoleColumn(console), c.column);
    EXPECT_EQ(ConsoleRow(console), c.row);
    EXPECT_EQ(screen.attribute, c.attribute);
    EXPECT_EQ(screen.bellRang, c.bellRang);
    EXPECT_EQ(exitCode, c.exitCode);
    ExpectCells(screen, c.cells);
}
}  // namespace

TEST(Console, StartsBlankLightGreyOnBlack) {
    RunCase({.name = "reset",
             .act = [](Console&) {},
             .rows = {},
             .column = 1,
             .row = 1,
             .cells = {{1, 1, 0x07, ' '}, {80, 25, 0x07, ' '}}});
}

// The wrap comes at once: after the 80th character the cursor is already at column 1 of row 2, so
// a line end then goes on to row 3 and leaves row 2 empty. After 79 characters the same line end
// only reaches row 2.
TEST(Console, CursorMovesWrapAndScroll) {
    const std::string full(80, 'x');
    // clang-format off
    const std::vector<ConsoleCase> cases = {
        {.name = "80 characters wrap to the next row", .act = [&](Console& on) { Write(on, full); },
         .rows = {{1, full}}, .column = 1, .row = 2},
        {.name = "80 characters and a line end leave an empty row", .act = [&](Console& on) { Write(on, full); ConsoleNewLine(on); },
         .rows = {{1, full}}, .column = 1, .row = 3},
        {.name = "79 characters and a line end", .act = [&](Console& on) { Write(on, full.substr(1)); ConsoleNewLine(on); },
         .rows = {{1, full.substr(1)}}, .column = 1, .row = 2},
        {.name = "line end on row 25 scrolls and clears the new row with the current attribute",
         .act = [](Console& on) {
             Write(on, "top");
             ConsoleGoto(on, 1, 2);
             Write(on, "second");
             ConsoleGoto(on, 1, 25);
             Write(on, "last");
             // Set after "last" is written, so that row keeps 0x07 while the row that scrolls in
             // is filled with 0x47. "top" leaves the screen, "second" moves up to row 1 and "last"
             // to row 24.
             ConsoleSetBackground(on, 4);
             ConsoleNewLine(on);
         },
         .rows = {{1, "second"}, {24, "last"}}, .column = 1, .row = 25, .attribute = 0x47,
         .cells = {{1, 24, 0x07, 'l'}, {5, 24, 0x07, ' '}, {1, 25, 0x47, ' '}, {80, 25, 0x47, ' '}}},
        {.name = "writing column 80 of row 25 wraps and scrolls",
         .act = [](Console& on) { ConsoleGoto(on, 80, 25); Write(on, "z"); },
         .rows = {{24, std::string(79, ' ') + "z"}}, .column = 1, .row = 25},
        {.name = "line feed keeps the column", .act = [](Console& on) { Write(on, "abc\n"); },
         .rows = {{1, "abc"}}, .column = 4, .row = 2},
        {.name = "carriage return keeps the row", .act = [](Console& on) { Write(on, "abc\rX"); },
         .rows = {{1, "Xbc"}}, .column = 2, .row = 1},
        {.name = "backspace at column 1 does nothing", .act = [](Console& on) { Write(on, "\b\bX"); },
         .rows = {{1, "X"}}, .column = 2, .row = 1},
        {.name = "backspace erases nothing", .act = [](Console& on) { Write(on, "ab\b"); },
         .rows = {{1, "ab"}}, .column = 2, .row = 1},
        {.name = "backspace at column 1 does not go to the row above", .act = [](Console& on) { ConsoleGoto(on, 1, 3); Write(on, "\bX"); },
         .rows = {{3, "X"}}, .column = 2, .row = 3},
        {.name = "bell rings and does not move", .act = [](Console& on) { Write(on, "a\a"); },
         .rows = {{1, "a"}}, .column = 2, .row = 1, .bellRang = true},
        {.name = "other control codes are drawn as glyphs",
         .act = [](Console& on) { Write(on, std::string("\0\t\f\x0e\x1b", 5)); },
         .rows = {{1, std::string("\0\t\f\x0e\x1b", 5)}}, .column = 6, .row = 1},
        {.name = "goto off the screen is ignored",
         .act = [](Console& on) {
             ConsoleGoto(on, 5, 5);
             // Each call from here on has at least one coordinate out of range and must move
             // nothing, not even by the good one: held to the edge, (81, 1) would end at (80, 1)
             // instead of staying at (5, 5).
             ConsoleGoto(on, 0, 0);
             ConsoleGoto(on, 81, 1);
             ConsoleGoto(on, 1, 26);
             ConsoleGoto(on, 0, 1);
             ConsoleGoto(on, 1, 0);
             ConsoleGoto(on, 255, 255);
         },
         .rows = {}, .column = 5, .row = 5},
        {.name = "goto the far corner", .act = [](Console& on) { ConsoleGoto(on, 80, 25); }, .rows = {}, .column = 80, .row = 25},
    };
    // clang-format on
    for (const ConsoleCase& c : cases) RunCase(c);
}

// 47 is 32 + 15: its low four bits give foreground 15, and being above 15 it sets the blink, so
// with background 1 the byte is 0x80 + 0x10 + 0x0F = 0x9F. A background keeps only its low three
// bits: 9 becomes 1 and 15 becomes 7.
TEST(Console, Attributes) {
    // clang-format off
    const std::vector<ConsoleCase> cases = {
        {.name = "foreground above 15 blinks", .act = [](Console& on) { ConsoleSetBackground(on, 1); ConsoleSetForeground(on, 47); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x9F},
        {.name = "foreground 15 clears the blink", .act = [](Console& on) { ConsoleSetForeground(on, 47); ConsoleSetForeground(on, 15); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x0F},
        {.name = "background 9 is blue and sets no blink", .act = [](Console& on) { ConsoleSetBackground(on, 9); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x17},
        {.name = "background 15 is light grey and sets no blink", .act = [](Console& on) { ConsoleSetBackground(on, 15); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x77},
        {.name = "background 9 is blue and keeps foreground and blink",
         .act = [](Console& on) { ConsoleSetForeground(on, 47); ConsoleSetBackground(on, 9); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x9F},
        {.name = "characters carry the attribute of their moment",
         .act = [](Console& on) {
             Write(on, "a");
             ConsoleSetForeground(on, 12);
             Write(on, "b");
             ConsoleSetBackground(on, 2);
             Write(on, "c");
         },
         .rows = {{1, "abc"}}, .column = 4, .row = 1, .attribute = 0x2C,
         .cells = {{1, 1, 0x07, 'a'}, {2, 1, 0x0C, 'b'}, {3, 1, 0x2C, 'c'}}},
        {.name = "open takes the attribute under the cursor without blink",
         .act = [](Console& on) {
             ConsoleSetForeground(on, 14 + 16);
             ConsoleSetBackground(on, 4);
             ConsoleGoto(on, 3, 2);
             Write(on, "a");
             // Back to 0x07, so that the 0x4E expected at the end can come only from the cell. The
             // cell holds 0xCE; ConsoleOpen takes it less the blink bit and leaves the cell as it
             // is.
             ConsoleSetForeground(on, 7);
             ConsoleSetBackground(on, 0);
             ConsoleGoto(on, 3, 2);
             ConsoleOpen(on);
         },
         .rows = {{2, "  a"}}, .column = 3, .row = 2, .attribute = 0x4E, .cells = {{3, 2, 0xCE, 'a'}}},
        {.name = "clear blanks every cell with the current attribute and homes",
         .act = [](Console& on) {
             Write(on, "abc");
             ConsoleGoto(on, 10, 20);
             Write(on, "def");
             ConsoleSetBackground(on, 1);
             ConsoleClear(on);
         },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x17,
         .cells = {{1, 1, 0x17, ' '}, {11, 20, 0x17, ' '}, {80, 25, 0x17, ' '}}},
        {.name = "clear to end of line blanks from the cursor with the current attribute",
         .act = [](Console& on) {
             ConsoleGoto(on, 1, 3);
             Write(on, "abcdef");
             ConsoleGoto(on, 1, 4);
             Write(on, "ghi");
             // The cell under the cursor is cleared too: c to f go, b stays, and the cursor does
             // not move.
             ConsoleGoto(on, 3, 3);
             ConsoleSetBackground(on, 2);
             ConsoleClearToEndOfLine(on);
         },
         .rows = {{3, "ab"}, {4, "ghi"}}, .column = 3, .row = 3, .attribute = 0x27,
         .cells = {{2, 3, 0x07, 'b'}, {3, 3, 0x27, ' '}, {80, 3, 0x27, ' '}, {1, 4, 0x07, 'g'}}},
        {.name = "clear to end of line at column 80",
         .act = [](Console& on) {
             ConsoleGoto(on, 79, 1);
             Write(on, "yz");
             // Writing z in column 80 wrapped the cursor to row 2, so it has to be brought back
             // first.
             ConsoleGoto(on, 80, 1);
             ConsoleClearToEndOfLine(on);
         },
         .rows = {{1, std::string(78, ' ') + "y"}}, .column = 80, .row = 1},
    };
    // clang-format on
    for (const ConsoleCase& c : cases) RunCase(c);
}

// RaiseBreak takes no console, so a break left pending could strike in a later case; each case
// that raises one also writes afterwards and so uses it up.
TEST(Console, BreakKey) {
    // clang-format off
    const std::vector<ConsoleCase> cases = {
        {.name = "a raised break acts at the next write",
         .act = [](Console& on) {
             Write(on, "ab");
             RaiseBreak();
             Write(on, "c");
         },
         .rows = {{1, "ab^C"}}, .column = 1, .row = 2, .exitCode = ExitBreak},
        {.name = "a scheduled break replaces the n-th write",
         .act = [](Console& on) {
             // The count goes by characters, not by calls: a and b pass, c is replaced by ^C and a
             // line end, and d to f are never written.
             on.breakCountdown = 3;
             Write(on, "abcdef");
         },
         .rows = {{1, "ab^C"}}, .column = 1, .row = 2, .exitCode = ExitBreak},
        {.name = "a break scheduled for the first write",
         .act = [](Console& on) {
             // The line end after ^C scrolls the screen, so the text begun in row 25 ends up in
             // row 24.
             ConsoleGoto(on, 5, 25);
             on.breakCountdown = 1;
             Write(on, "a");
         },
         .rows = {{24, "    ^C"}}, .column = 1, .row = 25, .exitCode = ExitBreak},
        {.name = "scheduling 0 cancels",
         .act = [](Console& on) {
             on.breakCountdown = 2;
             on.breakCountdown = 0;
             Write(on, "abc");
         },
         .rows = {{1, "abc"}}, .column = 4, .row = 1},
        {.name = "a break acts once",
         .act = [](Console& on) {
             RaiseBreak();
             // Caught inside the act, so the exit code stays -1 and writing can go on: a is lost
             // to ^C, and b lands on row 2.
             try {
                 Write(on, "a");
             } catch (const RunEnded&) {
             }
             Write(on, "b");
         },
         .rows = {{1, "^C"}, {2, "b"}}, .column = 2, .row = 2},
    };
    // clang-format on
    for (const ConsoleCase& c : cases) RunCase(c);
}
