/*
 * Checks the macro table's order and argument kinds, then the text the macros put out when whole
 * lines are expanded. The expansion cases go through one helper, which builds a board for the
 * chosen sample caller, lets the case change the records, expands the line in place and hands back
 * a copy. Since a new board is built for each expansion, no case sees another's changes and their
 * order does not matter. Expected texts rest on the built-in figures and the fixed clock, so a
 * change to either shows up here as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "macros/board_records.h"
#include "macros/expansion_engine.h"
#include "macros/macro_catalogue.h"
#include "run/sample_callers.h"
#include "test_support.h"

namespace {
using Adjust = void (*)(BoardRecords& records);

// The packed form is seven bits of years since 1980, four bits of month and five bits of day.
// PackDate(2024, 12, 5) gives 44 * 512 + 12 * 32 + 5 = 22917. Years from 1980 to 2107 fit; the
// cast would silently drop the higher bits of anything later.
constexpr uint16_t PackDate(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}

// Expands the line with the built-in figures, the fixed clock and the caller loaded, after the
// adjustment has changed whatever the case is about.
std::string ExpandFor(SampleCaller caller, std::string_view text, Adjust adjust = nullptr) {
    const auto board = BoardWithCaller(caller);
    // The records must be changed before the expansion, which reads them; a null adjustment leaves
    // the sample caller as it is.
    if (adjust) adjust(board->records);
    ShortText line = ShortText::From(text);
    ExpandOn(*board, line);
    // The view points into the local line, so its characters are copied out before the line goes
    // away.
    return std::string(line.View());
}
}  // namespace

TEST(MacroCatalogue, TokensAndArgumentKindsInTrialOrder) {
    using enum ArgumentKind;
    // The array is sized by MacroCount: one row too many does not compile, and a missing row
    // leaves an empty token at the end that matches no real entry.
    const struct {
        std::string_view token;
        ArgumentKind argument;
    } expected[MacroCount] = {
        {"@FIRST_NAME(", Width}, {"@LAST_NAME(", Width},  {"@NAME(", Width},        {"@WHOTEXT(", Width},
        {"@MSG_READ", None},     {"@MSG_WRITE", None},    {"@FILES_UP", None},      {"@FILES_DOWN", None},
        {"@PFILES_UP", None},    {"@PFILES_DOWN", None},  {"@BYTES_UP", None},      {"@BYTES_DOWN", None},
        {"@TIMES_ON", None},     {"@LOGIN_TIME(", Text},  {"@LOGOUT_TIME(", Text},  {"@LOGIN_DAY", None},
        {"@LOGIN_MONTH", None},  {"@LOGIN_YEAR(", Width}, {"@ONLINE_MIN", None},    {"@ONLINE_TIME(", Text},
        {"@NODE(", Width},       {"@SPEED", None},        {"@NEWU(", Text},         {"@DAY", None},
        {"@MONTH", None},        {"@YEAR(", Width},       {"@HOUR", None},          {"@MIN", None},
        {"@TOTAL_MIN(", Width},  {"@TOTAL_TIME(", Text},  {"@TOTAL_USERS(", Width}, {"@NEW_USERS(", Width},
    };
    for (size_t i = 0; i < MacroCount; ++i) {
        EXPECT_EQ(MacroCatalogue[i].token, expected[i].token) << "entry " << i + 1;
        EXPECT_EQ(MacroCatalogue[i].argument, expected[i].argument) << "entry " << i + 1;
    }
}

// The header sees the empty record; the clock is 21 March 2024, 09:05; the day's totals are built in.
TEST(MacroCatalogue, EveryEntryForTheEmptyRecordAndBothSampleCallers) {
    // One line is expanded for three callers. The past caller's times hang together: 12:00 to
    // 12:21 is 21 minutes, shown as 21 and as 00:21. A date of 00.00.1980 is what a packed value
    // of 0 unpacks to. In @NEWU the numbers are character codes, 42 for the star and 32 for a
    // blank. The bars make padding at the end of a field visible.
    const struct {
        std::string_view line;
        std::string empty, past, online;
    } cases[] = {
        {"@FIRST_NAME(8)|", "        |", "Test    |", "Testos  |"},
        {"@LAST_NAME(8)|", "        |", "Luser   |", "Luseros |"},
        {"@NAME(12)|", "            |", "Test Luser  |", "T Luseros   |"},
        {"@WHOTEXT(20)|", std::string(20, ' ') + "|", "test 'new' luser    |", "Testos the Conqueror|"},
        {"@MSG_READ|@MSG_WRITE|@FILES_UP|@FILES_DOWN|@PFILES_UP|@PFILES_DOWN", "0|0|0|0|0|0", "0|0|0|0|0|0",
         "0|0|0|0|0|0"},
        {"@BYTES_UP|@BYTES_DOWN|@TIMES_ON|@ONLINE_MIN", "0|0|0|0", "0|0|0|21", "0|0|7|0"},
        {"@LOGIN_TIME(:)|@LOGOUT_TIME(:)|@ONLINE_TIME(:)", "00:00|00:00|00:00", "12:00|12:21|00:21",
         "12:10|00:00|00:00"},
        {"@LOGIN_DAY.@LOGIN_MONTH.@LOGIN_YEAR(4) @LOGIN_YEAR(0)", "00.00.1980 80", "21.03.2024 24", "21.03.2024 24"},
        {"@NODE(3)|@SPEED|@NEWU(42,32)|", "  0|     |*|", "  2|28800|*|", "  1|local| |"},
        {"@DAY.@MONTH.@YEAR(4) @YEAR(0) @HOUR:@MIN", "21.03.2024 24 09:05", "21.03.2024 24 09:05",
         "21.03.2024 24 09:05"},
        {"@TOTAL_MIN(4)|@TOTAL_TIME(:)|@TOTAL_USERS(3)|@NEW_USERS(2)", "  21|00:21|  2| 1", "  21|00:21|  2| 1",
         "  21|00:21|  2| 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandFor(SampleCaller::Empty, c.line), c.empty) << c.line;
        EXPECT_EQ(ExpandFor(SampleCaller::Past, c.line), c.past) << c.line;
        EXPECT_EQ(ExpandFor(SampleCaller::Online, c.line), c.online) << c.line;
    }
}

// Widths behave differently for text and numbers. A text that is too long ends in ".." within its
// width, so "Luser" at 3 is "L..", while width 0 keeps the text and adds the dots. @NAME first
// tries the full name, then the abbreviated one: "Test Luser" fits 10, becomes "T Luser" at 8 and
// 7, and "T L.." at 5. Numbers are padded on the left but never cut.
TEST(MacroCatalogue, ValueRulesAtTheirEdges) {
    const struct {
        std::string_view line;
        SampleCaller caller;
        Adjust adjust;
        // A std::string with an explicit length, because some results hold a zero byte that would
        // end a C string. In @NEWU, "x" is no number and gives code 0; 300 keeps its low byte, 300
        // - 256 = 44, a comma; "66,67" as the second argument is no number either.
        std::string expected;
    } cases[] = {
        {"@FIRST_NAME(8)|@LAST_NAME(3)|@FIRST_NAME(0)", SampleCaller::Past, nullptr, "Test    |L..|Test.."},
        // Tokens are found anywhere, whatever follows them; without "(" there is no macro.
        {"@MINUTES @DAYS", SampleCaller::Past, nullptr, "05UTES 21S"},
        {"@NAME @LOGIN_TIME", SampleCaller::Past, nullptr, "@NAME @LOGIN_TIME"},
        {"@LOGIN_TIME()|@LOGIN_TIME( h )", SampleCaller::Past, nullptr, "1200|12 h 00"},
        // Speed: "0" exactly reads as local; at least five columns, blanks in front.
        {"@SPEED|", SampleCaller::Past, [](BoardRecords& r) { r.caller.speed = ShortText::From("0"); }, "local|"},
        {"@SPEED|", SampleCaller::Past, [](BoardRecords& r) { r.caller.speed = ShortText::From("2400"); }, " 2400|"},
        {"@SPEED|", SampleCaller::Past, [](BoardRecords& r) { r.caller.speed = ShortText::From("115200"); }, "115200|"},
        {"@SPEED|", SampleCaller::Past, [](BoardRecords& r) { r.caller.speed = ShortText::From("00"); }, "   00|"},
        // New-user mark: first code for a new user, second for anyone else.
        {"@NEWU(42,32)|@NEWU(42)|@NEWU(x,300)", SampleCaller::Past, nullptr, std::string("*|*|\0", 5)},
        {"@NEWU(42,32)|@NEWU(42)|@NEWU(x,300)", SampleCaller::Online, nullptr, " |*|,"},
        {"@NEWU(65,66,67)", SampleCaller::Online, nullptr, std::string(1, '\0')},
        // Year: a switch of 0 (or no number) keeps two digits, any other value all four.
        {"@YEAR(0) @YEAR() @YEAR(x) @YEAR(4) @YEAR(2)", SampleCaller::Past,
         [](BoardRecords& r) { r.clock.year = 1999; }, "99 99 99 1999 1999"},
        {"@YEAR(-1) @LOGIN_YEAR(2)", SampleCaller::Past, [](BoardRecords& r) { r.clock.year = 1999; }, "1999 2024"},
        {"@LOGIN_MONTH/@LOGIN_DAY", SampleCaller::Past,
         [](BoardRecords& r) { r.caller.loginDate = PackDate(2024, 12, 5); }, "12/05"},
        {"@LOGIN_MONTH/@LOGIN_DAY", SampleCaller::Past,
         [](BoardRecords& r) { r.caller.loginDate = PackDate(2024, 5, 31); }, "05/31"},
        {"@LOGIN_DAY.@LOGIN_MONTH.@LOGIN_YEAR(4) @LOGIN_YEAR()", SampleCaller::Past,
         [](BoardRecords& r) { r.caller.loginDate = 0xFFFF; }, "31.15.2107 07"},
        {"@NODE(3)|@NODE(0)|@NODE(-1)", SampleCaller::Past, nullptr, "  2|2|2"},
        {"@NODE(3)", SampleCaller::Past, [](BoardRecords& r) { r.caller.node = -1234; }, "-1234"},
        // Total users: a 32-bit sum of the unsigned on-line count and the signed slots.
        {"@TOTAL_USERS(3)", SampleCaller::Empty, [](BoardRecords& r) { r.totals.onlineInSlots = false; }, "  3"},
        {"@TOTAL_USERS(0)", SampleCaller::Empty,
         [](BoardRecords& r) {
             // 65535 + 32767 = 98302, which 16 bits could not hold; they would wrap to 32766.
             r.totals.onlineCount = 65535;
             r.totals.callerSlots = 32767;
             r.totals.onlineInSlots = false;
         },
         "98302"},
        {"@TOTAL_USERS(0)", SampleCaller::Empty,
         [](BoardRecords& r) {
             r.totals.onlineCount = 0;
             // The sum goes below the 16-bit range: 0 - 32768, less 1 because the on-line caller
             // is already counted in the slots, is -32769.
             r.totals.callerSlots = -32768;
         },
         "-32769"},
        // Totals compare with 10 as unsigned numbers, caller fields as signed ones.
        {"@TOTAL_TIME(:)", SampleCaller::Empty, [](BoardRecords& r) { r.totals.totalHours = 40000; }, "40000:21"},
        {"@LOGIN_TIME(:)", SampleCaller::Past, [](BoardRecords& r) { r.caller.loginHour = -1; }, "0-1:00"},
        // Names: only the first blank splits; a one-word name is first and last name at once.
        {"@FIRST_NAME(0)|@LAST_NAME(0)", SampleCaller::Past,
         [](BoardRecords& r) { r.caller.fullName = ShortText::From("A B C"); }, "A..|B C.."},
        {"[@FIRST_NAME(6)|@LAST_NAME(6)|@NAME(3)]", SampleCaller::Past,
         [](BoardRecords& r) { r.caller.fullName = ShortText::From("Sysop"); }, "[Sysop |Sysop |S  ]"},
        {"[@NAME(10)|@NAME(8)|@NAME(7)|@NAME(5)|@NAME(0)]", SampleCaller::Past, nullptr,
         "[Test Luser|T Luser |T Luser|T L..|T Luser..]"},
        {"[@WHOTEXT(4)]", SampleCaller::Past, nullptr, "[te..]"},
        // Every field reaches its own macro.
        {"@MSG_READ|@MSG_WRITE|@FILES_UP|@FILES_DOWN|@PFILES_UP|@PFILES_DOWN|@BYTES_UP|@BYTES_DOWN",
         SampleCaller::Empty,
         [](BoardRecords& r) {
             // The values all differ, so a macro that reads its neighbour's field fails.
             r.caller.messagesRead = 1;
             r.caller.messagesWritten = 2;
             r.caller.filesUp = 3;
             r.caller.filesDown = -4;
             r.caller.pfilesUp = 5;
             r.caller.pfilesDown = 6;
             r.caller.bytesUp = 2147483647;
             // Written as a subtraction because 2147483648 on its own does not fit a 32-bit int.
             r.caller.bytesDown = -2147483647 - 1;
         },
         "1|2|3|-4|5|6|2147483647|-2147483648"},
        {"@TIMES_ON|@ONLINE_MIN|@ONLINE_TIME(:)|@LOGIN_TIME(:)|@LOGOUT_TIME(:)", SampleCaller::Empty,
         [](BoardRecords& r) {
             r.caller.timesOn = 9;
             // 100 minutes is 1 hour and 40 minutes, so the three online fields agree with each
             // other.
             r.caller.onlineMinutes = 100;
             r.caller.onlineHours = 1;
             r.caller.onlineRestMinutes = 40;
             r.caller.loginHour = 13;
             r.caller.loginMinute = 14;
             r.caller.logoutHour = 15;
             r.caller.logoutMinute = 16;
         },
         "9|100|01:40|13:14|15:16"},
        {"@TOTAL_MIN(5)|@TOTAL_TIME(-)|@NEW_USERS(3)", SampleCaller::Empty,
         [](BoardRecords& r) {
             // The total minutes deliberately disagree with 2 hours and 3 minutes: @TOTAL_MIN has
             // to show its own field, and @TOTAL_TIME the other two.
             r.totals.totalMinutes = -7;
             r.totals.totalHours = 2;
             r.totals.totalRestMinutes = 3;
             // Five digits in a field of three: the number is printed whole.
             r.totals.newUsers = 65535;
         },
         "   -7|02-03|65535"},
        {"@DAY.@MONTH.@YEAR(1) @HOUR:@MIN", SampleCaller::Empty,
         [](BoardRecords& r) {
             // In the order year, month, day, hour, minute; the one-digit day has to come out as
             // "01".
             r.clock = {2099, 12, 1, 23, 59};
         },
         "01.12.2099 23:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandFor(c.caller, c.line, c.adjust), c.expected) << c.line;
}
