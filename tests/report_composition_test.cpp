/*
 * Checks how a template's sections become a report: header lines, the caller section repeated for
 * each past caller in order of login time, the ONLINE text for callers on line, then the footer.
 * Whole runs go through RunTemplate, and their report is read from below the banner.
 * RenderNumbered instead builds a day of numbered callers, then loads and renders on a board
 * without a banner, so rows count from 1 and the node numbers tell which caller landed where. Time
 * keys and the sort are also tested directly, on small hand-built tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "macros/board_records.h"
#include "run/sample_callers.h"
#include "template/report_composition.h"
#include "template/template_loader.h"
#include "test_support.h"
#include "text/run_stop.h"
#include "text/text_file.h"

namespace {
constexpr int FirstReportRow = 5;  // below the four banner rows

// Rows from the first report row on, up to the last non-empty row.
std::vector<std::string> ReportRows(const ConsoleScreen& screen) {
    std::vector<std::string> rows;
    // Screen rows count from 1. Blank rows between texts are kept, since some cases expect them,
    // and a report with no text gives an empty list.
    for (int row = FirstReportRow; row <= ScreenRows; ++row) rows.push_back(ScreenRow(screen, row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// Builds a table in the given order, each pair being the shown text and its sort key. The old
// count is the index of the new entry, so the pairs must fit the table's capacity.
std::unique_ptr<CallerLineTable> TableOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
    auto table = std::make_unique<CallerLineTable>();
    for (const auto& [text, key] : entries) {
        CallerLineEntry& entry = table->entries[static_cast<size_t>(table->count++)];
        entry.text = ShortText::From(text);
        entry.sortKey = SortKeyOf(ShortText::From(key));
    }
    return table;
}

std::string Texts(const CallerLineTable& table) {
    std::string joined;
    for (int16_t i = 0; i < table.count; ++i) joined += table.entries[static_cast<size_t>(i)].text.View();
    return joined;
}
}  // namespace

// Hour and minute are each padded to at least two digits and not cut, so 100 and 10 give "10010".
// Negative values appear as unsigned 16-bit numbers: -1 becomes 65535, which with 05 gives
// "6553505".
TEST(ReportComposition, MakeTimeKey) {
    EXPECT_EQ(MakeTimeKey(12, 0).View(), "1200");
    EXPECT_EQ(MakeTimeKey(9, 5).View(), "0905");
    EXPECT_EQ(MakeTimeKey(0, 0).View(), "0000");
    EXPECT_EQ(MakeTimeKey(23, 59).View(), "2359");
    EXPECT_EQ(MakeTimeKey(100, 10).View(), "10010");
    EXPECT_EQ(MakeTimeKey(-1, 5).View(), "6553505");
    EXPECT_EQ(MakeTimeKey(3, -32768).View(), "0332768");
}

// The first case pins the order of equal keys: a changes places with d and b with c, so both pairs
// come out reversed. Keys compare as text, not as numbers, which puts "120" before "2" and a
// shorter key before a longer one it begins. Bytes count as unsigned, so \x80 follows "9".
TEST(ReportComposition, SortCallerLines) {
    struct SortCase {
        std::unique_ptr<CallerLineTable> table;
        const char* order;
    };
    SortCase cases[] = {
        {TableOf({{"a", "1300"}, {"b", "1300"}, {"c", "1200"}, {"d", "1200"}}), "dcba"},
        {TableOf({{"a", "1200"}, {"b", "0905"}}), "ba"},
        {TableOf({{"a", "1200"}, {"b", "1200"}, {"c", "1200"}}), "abc"},
        {TableOf({{"a", "2"}, {"b", "120"}, {"c", ""}, {"d", "12"}, {"e", "1"}}), "cedba"},
        {TableOf({{"a", "\xff"}, {"b", "9"}, {"c", "\x80"}}), "bca"},
        {TableOf({{"a", "1200"}}), "a"},
        {TableOf({}), ""},
    };
    for (SortCase& c : cases) {
        SortCallerLines(*c.table);
        EXPECT_EQ(Texts(*c.table), c.order);
    }
}

TEST(ReportComposition, SectionsEndToEnd) {
    struct SectionCase {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;
    };
    // The caller on line takes as many rows as the caller section has lines: three lines give "on
    // 12:10" three times, an empty section gives none, and without ONLINE the rows stay blank.
    // That is why "x", "y" is followed by two empty rows before "foot".
    const SectionCase cases[] = {
        {"adjacent markers",
         CrLf({"ONLINE=on", "[HEADER_BEGIN]", "[USER]", "[HEADER_END]", "[SKIP]", "after skip"}),
         {}},
        {"one caller line",
         CrLf({"ONLINE=on @NAME(15)|", "[HEADER_BEGIN]", "[USER]", "past @NAME(15)|", "[HEADER_END]"}),
         {"past Test Luser     |", "on Testos Luseros |"}},
        {"three caller lines",
         CrLf({"ONLINE=on @LOGIN_TIME(:)", "[HEADER_BEGIN]", "head", "[USER]", "p1 @LOGIN_TIME(:)", "p2", "p3",
               "[HEADER_END]", "foot"}),
         {"head", "p1 12:00", "p2", "p3", "on 12:10", "on 12:10", "on 12:10", "foot"}},
        {"empty caller section",
         CrLf({"ONLINE=on", "[HEADER_BEGIN]", "head", "[USER]", "[HEADER_END]", "foot"}),
         {"head", "foot"}},
        {"no ONLINE directive",
         CrLf({"[HEADER_BEGIN]", "[USER]", "x", "y", "[HEADER_END]", "foot"}),
         {"x", "y", "", "", "foot"}},
        {"[USER] before [HEADER_BEGIN]",
         CrLf({"[USER]", "c", "[HEADER_END]", "f", "[SKIP]", "[HEADER_BEGIN]", "h"}),
         {"c", "", "f"}},
        {"header sees the empty caller, footer the caller on line",
         CrLf({"[HEADER_BEGIN]", "[@NAME(10)]@NODE(0)@LOGIN_TIME(:)@LOGIN_DAY", "[USER]", "[HEADER_END]", "[@NAME(10)]",
               "[@NAME(14)]@NODE(0)@LOGIN_TIME(:)@LOGIN_DAY.@LOGIN_MONTH @SPEED"}),
         {"[          ]000:0000", "[T Luseros ]", "[Testos Luseros]112:1021.03 local"}},
        {"footer without [SKIP] runs to the last line",
         "[HEADER_BEGIN]\r\n[USER]\r\n[HEADER_END]\r\nf1\r\nf2\r\nlast without line end",
         {"f1", "f2", "last without line end"}},
        {"footer ends before [SKIP]", CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]", "f1", "[SKIP]", "f2"}), {"f1"}},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunOutput out = RunTemplate(c.bytes);
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_EQ(ReportRows(out.screen), c.rows);
    }
}

namespace {
// Past caller k logs in at logins[k] (12:00 beyond it) and shows k as its node; callers on
// line log in at 00:00 and show 900 + k.
struct LoginTime {
    int16_t hour;
    int16_t minute;
};

// The node is the caller's index before sorting, so a template with @NODE(0) shows where each one
// went. A pastCount of zero or less adds no past caller.
CallerDay NumberedDay(int16_t pastCount, uint16_t onlineCount, std::span<const LoginTime> logins) {
    CallerDay day;
    for (int16_t index = 0; index < pastCount; ++index) {
        DayCaller& caller = day.past.emplace_back();
        caller.figures.node = index;
        const auto k = static_cast<size_t>(index);
        caller.figures.loginHour = k < logins.size() ? logins[k].hour : int16_t{12};
        caller.figures.loginMinute = k < logins.size() ? logins[k].minute : int16_t{0};
    }
    for (uint16_t index = 0; index < onlineCount; ++index) {
        day.online.emplace_back().figures.node = static_cast<int16_t>(900 + index);
    }
    return day;
}

struct Rendered {
    uint8_t exitCode;
    ConsoleScreen screen;
};

// Loads the template from memory and composes the report for the given caller counts,
// without the banner: the report starts in row 1.
std::unique_ptr<Rendered> RenderNumbered(std::string_view bytes, int16_t callerSlots, uint16_t onlineCount,
                                         std::span<const LoginTime> logins = {}) {
    // One slot fewer than given is filled with past callers: 4 slots make 3. The day is declared
    // before the board that gets its address, so it outlives it.
    const CallerDay day = NumberedDay(std::max<int16_t>(0, static_cast<int16_t>(callerSlots - 1)), onlineCount, logins);
    const std::unique_ptr<Board> board = ExpansionBoard(FixedClock, &day);
    board->records.totals.callerSlots = callerSlots;  // also the counts no day gives: below 1
    board->source.bytes = bytes;
    auto rendered = std::make_unique<Rendered>();
    // A run may end early by throwing RunEnded. The exit code then comes from FinishRun, and the
    // screen is read in both cases, so what was written before the end can still be checked.
    try {
        ConsoleOpen(board->terminal.console);
        LoadTemplate(*board);
        RenderReport(*board, day);
        rendered->exitCode = 0;
    } catch (const RunEnded& ended) {
        rendered->exitCode = FinishRun(board->terminal.console, ended).exitCode;
    }
    rendered->screen = ConsoleInOrder(board->terminal.console);
    return rendered;
}
}  // namespace

// Logins at 15:00, 9:00 and 12:00 give p1, p2, p0. The callers on line have 00:00 and would come
// first if they were sorted too; they must stay behind.
TEST(ReportComposition, PastCallersSortedOnlineCallersInOrder) {
    constexpr LoginTime logins[] = {{15, 0}, {9, 0}, {12, 0}};
    const auto out = RenderNumbered(
        CrLf({"ONLINE=o@NODE(0)", "[HEADER_BEGIN]", "[USER]", "p@NODE(0) @LOGIN_TIME(:)", "[HEADER_END]"}), 4, 2,
        logins);
    EXPECT_EQ(out->exitCode, 0);
    const char* expected[] = {"p1 09:00", "p2 12:00", "p0 15:00", "o900", "o901", ""};
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(ScreenRow(out->screen, row), expected[row - 1]) << row;
}

TEST(ReportComposition, TableDropsEntriesBeyondItsCapacity) {
    // 199 past callers fill entries 1..199, the first caller on line entry 200; the rest is dropped.
    const auto out = RenderNumbered(
        CrLf({"ONLINE=o@NODE(0)", "[HEADER_BEGIN]", "[USER]", "p@NODE(0)", "[HEADER_END]", "end"}), 200, 5);
    EXPECT_EQ(out->exitCode, 0);
    EXPECT_EQ(ScreenRow(out->screen, 22), "p198");
    EXPECT_EQ(ScreenRow(out->screen, 23), "o900");
    EXPECT_EQ(ScreenRow(out->screen, 24), "end");
    EXPECT_EQ(ScreenRow(out->screen, 25), "");

    // The longest caller section, 47 lines: entry 200 is line 12 of past caller 4.
    std::string bytes = "[HEADER_BEGIN]\r\n[USER]\r\n";
    for (int i = 0; i < 47; ++i) bytes += "p@NODE(0)\r\n";
    bytes += "[HEADER_END]\r\n";
    const auto many = RenderNumbered(bytes, 10, 10);
    EXPECT_EQ(many->exitCode, 0);
    // Entry 200 stands in row 24, so row r holds entry 176 + r. Four callers of 47 lines fill 188
    // entries, which makes row 12 the last line of p3 and row 13 the first of p4.
    EXPECT_EQ(ScreenRow(many->screen, 12), "p3");  // entry 188
    EXPECT_EQ(ScreenRow(many->screen, 13), "p4");
    EXPECT_EQ(ScreenRow(many->screen, 24), "p4");
    EXPECT_EQ(ScreenRow(many->screen, 25), "");
}

// The caller on line in row 1 and the footer right below it show that no "p" line was printed.
TEST(ReportComposition, SlotsBelowTwoListNoPastCaller) {
    for (const int16_t slots : {int16_t{1}, int16_t{0}, int16_t{-32768}}) {
        const auto out = RenderNumbered(
            CrLf({"ONLINE=o@NODE(0)", "[HEADER_BEGIN]", "[USER]", "p", "[HEADER_END]", "end"}), slots, 1);
        EXPECT_EQ(ScreenRow(out->screen, 1), "o900") << slots;
        EXPECT_EQ(ScreenRow(out->screen, 2), "end") << slots;
    }
}

TEST(ReportComposition, SortKeysOfFiveDigitTimesAreCutToFour) {
    // Callers from a file can log in at hours beyond 99. Their five-digit key keeps four
    // characters, so the fifth digit never takes part in the order and ties are kept in place.
    struct KeyCase {
        const char* what;
        std::vector<LoginTime> logins;
        std::vector<std::string> rows;
    };
    // In the second case the full keys would put p1 first, since 10000 is below 10009; cut to four
    // characters they tie, and p0 stays in front.
    const KeyCase cases[] = {
        {"12315 cut to 1231 ties with 12:31", {{123, 15}, {12, 31}}, {"p0", "p1"}},
        {"10009 and 10000 tie as 1000", {{100, 9}, {100, 0}}, {"p0", "p1"}},
        // The exchange sort is not stable: the swap of 12:35 with 12:00 puts it behind its equal.
        {"equal cut keys may change places", {{12, 35}, {123, 59}, {12, 0}}, {"p2", "p1", "p0"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One slot more than there are logins, so that each login gets its past caller.
        const auto out = RenderNumbered(CrLf({"[HEADER_BEGIN]", "[USER]", "p@NODE(0)", "[HEADER_END]"}),
                                        static_cast<int16_t>(c.logins.size() + 1), 0, c.logins);
        EXPECT_EQ(out->exitCode, 0);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(ScreenRow(out->screen, static_cast<int>(i) + 1), c.rows[i]);
    }
}
