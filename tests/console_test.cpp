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
void Write(std::string_view text) { ConsoleWriteText(ShortText::From(text)); }

struct ConsoleCase {
    const char* name;
    std::function<void()> act;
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
    ConsoleReset();
    int exitCode = -1;
    try {
        c.act();
    } catch (const RunEnded& ended) {
        exitCode = ended.exitCode;
    }
    const ConsoleScreen& screen = ConsoleState();
    ExpectScreenRows(screen, c.rows);
    EXPECT_EQ(screen.column, c.column);
    EXPECT_EQ(screen.row, c.row);
    EXPECT_EQ(ConsoleColumn(), c.column);
    EXPECT_EQ(ConsoleRow(), c.row);
    EXPECT_EQ(screen.attribute, c.attribute);
    EXPECT_EQ(screen.bellRang, c.bellRang);
    EXPECT_EQ(exitCode, c.exitCode);
    ExpectCells(screen, c.cells);
}
}  // namespace

TEST(Console, StartsBlankLightGreyOnBlack) {
    RunCase({.name = "reset",
             .act = [] {},
             .rows = {},
             .column = 1,
             .row = 1,
             .cells = {{1, 1, 0x07, ' '}, {80, 25, 0x07, ' '}}});
}

TEST(Console, CursorMovesWrapAndScroll) {
    const std::string full(80, 'x');
    // clang-format off
    const std::vector<ConsoleCase> cases = {
        {.name = "80 characters wrap to the next row", .act = [&] { Write(full); },
         .rows = {{1, full}}, .column = 1, .row = 2},
        {.name = "80 characters and a line end leave an empty row", .act = [&] { Write(full); ConsoleNewLine(); },
         .rows = {{1, full}}, .column = 1, .row = 3},
        {.name = "79 characters and a line end", .act = [&] { Write(full.substr(1)); ConsoleNewLine(); },
         .rows = {{1, full.substr(1)}}, .column = 1, .row = 2},
        {.name = "line end on row 25 scrolls and clears the new row with the current attribute",
         .act = [] {
             Write("top");
             ConsoleGoto(1, 2);
             Write("second");
             ConsoleGoto(1, 25);
             Write("last");
             ConsoleSetBackground(4);
             ConsoleNewLine();
         },
         .rows = {{1, "second"}, {24, "last"}}, .column = 1, .row = 25, .attribute = 0x47,
         .cells = {{1, 24, 0x07, 'l'}, {5, 24, 0x07, ' '}, {1, 25, 0x47, ' '}, {80, 25, 0x47, ' '}}},
        {.name = "writing column 80 of row 25 wraps and scrolls",
         .act = [] { ConsoleGoto(80, 25); Write("z"); },
         .rows = {{24, std::string(79, ' ') + "z"}}, .column = 1, .row = 25},
        {.name = "line feed keeps the column", .act = [] { Write("abc\n"); },
         .rows = {{1, "abc"}}, .column = 4, .row = 2},
        {.name = "carriage return keeps the row", .act = [] { Write("abc\rX"); },
         .rows = {{1, "Xbc"}}, .column = 2, .row = 1},
        {.name = "backspace at column 1 does nothing", .act = [] { Write("\b\bX"); },
         .rows = {{1, "X"}}, .column = 2, .row = 1},
        {.name = "backspace erases nothing", .act = [] { Write("ab\b"); },
         .rows = {{1, "ab"}}, .column = 2, .row = 1},
        {.name = "backspace at column 1 does not go to the row above", .act = [] { ConsoleGoto(1, 3); Write("\bX"); },
         .rows = {{3, "X"}}, .column = 2, .row = 3},
        {.name = "bell rings and does not move", .act = [] { Write("a\a"); },
         .rows = {{1, "a"}}, .column = 2, .row = 1, .bellRang = true},
        {.name = "other control codes are drawn as glyphs",
         .act = [] { Write(std::string("\0\t\f\x0e\x1b", 5)); },
         .rows = {{1, std::string("\0\t\f\x0e\x1b", 5)}}, .column = 6, .row = 1},
        {.name = "goto off the screen is ignored",
         .act = [] {
             ConsoleGoto(5, 5);
             ConsoleGoto(0, 0);
             ConsoleGoto(81, 1);
             ConsoleGoto(1, 26);
             ConsoleGoto(0, 1);
             ConsoleGoto(1, 0);
             ConsoleGoto(255, 255);
         },
         .rows = {}, .column = 5, .row = 5},
        {.name = "goto the far corner", .act = [] { ConsoleGoto(80, 25); }, .rows = {}, .column = 80, .row = 25},
    };
    // clang-format on
    for (const ConsoleCase& c : cases) RunCase(c);
}

TEST(Console, Attributes) {
    // clang-format off
    const std::vector<ConsoleCase> cases = {
        {.name = "foreground above 15 blinks", .act = [] { ConsoleSetBackground(1); ConsoleSetForeground(47); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x9F},
        {.name = "foreground 15 clears the blink", .act = [] { ConsoleSetForeground(47); ConsoleSetForeground(15); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x0F},
        {.name = "background 9 is blue and sets no blink", .act = [] { ConsoleSetBackground(9); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x17},
        {.name = "background 15 is light grey and sets no blink", .act = [] { ConsoleSetBackground(15); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x77},
        {.name = "background 9 is blue and keeps foreground and blink",
         .act = [] { ConsoleSetForeground(47); ConsoleSetBackground(9); },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x9F},
        {.name = "characters carry the attribute of their moment",
         .act = [] {
             Write("a");
             ConsoleSetForeground(12);
             Write("b");
             ConsoleSetBackground(2);
             Write("c");
         },
         .rows = {{1, "abc"}}, .column = 4, .row = 1, .attribute = 0x2C,
         .cells = {{1, 1, 0x07, 'a'}, {2, 1, 0x0C, 'b'}, {3, 1, 0x2C, 'c'}}},
        {.name = "open takes the attribute under the cursor without blink",
         .act = [] {
             ConsoleSetForeground(14 + 16);
             ConsoleSetBackground(4);
             ConsoleGoto(3, 2);
             Write("a");
             ConsoleSetForeground(7);
             ConsoleSetBackground(0);
             ConsoleGoto(3, 2);
             ConsoleOpen();
         },
         .rows = {{2, "  a"}}, .column = 3, .row = 2, .attribute = 0x4E, .cells = {{3, 2, 0xCE, 'a'}}},
        {.name = "clear blanks every cell with the current attribute and homes",
         .act = [] {
             Write("abc");
             ConsoleGoto(10, 20);
             Write("def");
             ConsoleSetBackground(1);
             ConsoleClear();
         },
         .rows = {}, .column = 1, .row = 1, .attribute = 0x17,
         .cells = {{1, 1, 0x17, ' '}, {11, 20, 0x17, ' '}, {80, 25, 0x17, ' '}}},
        {.name = "clear to end of line blanks from the cursor with the current attribute",
         .act = [] {
             ConsoleGoto(1, 3);
             Write("abcdef");
             ConsoleGoto(1, 4);
             Write("ghi");
             ConsoleGoto(3, 3);
             ConsoleSetBackground(2);
             ConsoleClearToEndOfLine();
         },
         .rows = {{3, "ab"}, {4, "ghi"}}, .column = 3, .row = 3, .attribute = 0x27,
         .cells = {{2, 3, 0x07, 'b'}, {3, 3, 0x27, ' '}, {80, 3, 0x27, ' '}, {1, 4, 0x07, 'g'}}},
        {.name = "clear to end of line at column 80",
         .act = [] {
             ConsoleGoto(79, 1);
             Write("yz");
             ConsoleGoto(80, 1);
             ConsoleClearToEndOfLine();
         },
         .rows = {{1, std::string(78, ' ') + "y"}}, .column = 80, .row = 1},
    };
    // clang-format on
    for (const ConsoleCase& c : cases) RunCase(c);
}

TEST(Console, BreakKey) {
    // clang-format off
    const std::vector<ConsoleCase> cases = {
        {.name = "a raised break acts at the next write",
         .act = [] {
             Write("ab");
             RaiseBreak();
             Write("c");
         },
         .rows = {{1, "ab^C"}}, .column = 1, .row = 2, .exitCode = ExitBreak},
        {.name = "a scheduled break replaces the n-th write",
         .act = [] {
             ConsoleScheduleBreak(3);
             Write("abcdef");
         },
         .rows = {{1, "ab^C"}}, .column = 1, .row = 2, .exitCode = ExitBreak},
        {.name = "a break scheduled for the first write",
         .act = [] {
             ConsoleGoto(5, 25);
             ConsoleScheduleBreak(1);
             Write("a");
         },
         .rows = {{24, "    ^C"}}, .column = 1, .row = 25, .exitCode = ExitBreak},
        {.name = "scheduling 0 cancels",
         .act = [] {
             ConsoleScheduleBreak(2);
             ConsoleScheduleBreak(0);
             Write("abc");
         },
         .rows = {{1, "abc"}}, .column = 4, .row = 1},
        {.name = "a break acts once",
         .act = [] {
             RaiseBreak();
             try {
                 Write("a");
             } catch (const RunEnded&) {
             }
             Write("b");
         },
         .rows = {{1, "^C"}, {2, "b"}}, .column = 2, .row = 2},
    };
    // clang-format on
    for (const ConsoleCase& c : cases) RunCase(c);
}
