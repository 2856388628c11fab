#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "heavy_lines.h"
#include "macros/board_records.h"
#include "macros/expansion_engine.h"
#include "macros/fatal_error.h"
#include "macros/macro_catalogue.h"
#include "macros/width_rules.h"
#include "reference_expander.h"
#include "run/sample_callers.h"
#include "test_support.h"
#include "text/run_stop.h"

namespace {

struct ExpansionCase {
    std::string line;
    SampleCaller caller;
    std::string expected;
    std::string_view whoText = {};  // replaces the caller's whoText when set
};

std::string Expand(const ExpansionCase& c) {
    const auto board = BoardWithCaller(c.caller);
    if (!c.whoText.empty()) board->records.caller.whoText = ShortText::From(c.whoText);
    ShortText line = ShortText::From(c.line);
    ExpandOn(*board, line);
    return std::string(line.View());
}

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}
}  // namespace

TEST(ExpansionEngine, ExpandsLinesForEachCaller) {
    const std::string x236(236, 'x');
    const std::string x240(240, 'x');
    const ExpansionCase cases[] = {
        {"@FIRST_NAME(6)|@LAST_NAME(3)|@NODE(3)|@LOGIN_TIME(:)", SampleCaller::Past, "Test  |L..|  2|12:00"},
        {"@FIRST_NAME(6)|@LAST_NAME(3)|@NODE(3)|@LOGIN_TIME(:)", SampleCaller::Online, "Testos|L..|  1|12:10"},
        {"@FIRST_NAME(6)|@LAST_NAME(3)|@NODE(3)|@LOGIN_TIME(:)", SampleCaller::Empty, "      |   |  0|00:00"},
        // Width 2 leaves only ".."; the second occurrence waits for the next pass.
        {"@first_name(2) @FIRST_NAME(8).", SampleCaller::Past, ".. Test    ."},
        {"@Name(20)|@name(20)|@NAME(20)", SampleCaller::Past,
         Repeat("Test Luser          |", 2) + "Test Luser          "},
        {"@NODE(1)@NODE(2)", SampleCaller::Past, "2 2"},
        // Five passes at most: the sixth occurrence stays as written.
        {Repeat("@NODE(1)|", 6), SampleCaller::Past, "2|2|2|2|2|@NODE(1)|"},
        {"Call @ home", SampleCaller::Past, "Call @ home"},
        {"Plain text, $ and percent but no macro.", SampleCaller::Past, "Plain text, $ and percent but no macro."},
        {"", SampleCaller::Empty, ""},
        // A value holding a token of an earlier entry is expanded by the next pass ...
        {"[@WHOTEXT(10)]", SampleCaller::Past, "[T..  ]", "@NAME(3)"},
        // ... one of a later entry within the same pass, which leaves passes for four more.
        {"@WHOTEXT(8)" + Repeat("@NODE(1)", 5), SampleCaller::Past, "  22222@NODE(1)", "@NODE(3)"},
        // Without ")" only the token goes; the argument is empty, so the width is 0.
        {"xx@FIRST_NAME(6yy", SampleCaller::Past, "xxTest..6yy"},
        {"x@FIRST_NAME(6", SampleCaller::Past, "xTest..6"},
        // At position 1 the argument is the rest of the line, which still stays in place.
        {"@FIRST_NAME(6", SampleCaller::Past, "Test  6"},
        {"@FIRST_NAME(6yy", SampleCaller::Past, "Test..6yy"},
        {"@LOGIN_TIME(:", SampleCaller::Past, "12:00:"},
        // Widths: blanks, signs, hexadecimal, and what is no number.
        {"@FIRST_NAME( 6)|", SampleCaller::Past, "Test  |"},
        {"@FIRST_NAME(6 )|", SampleCaller::Past, "Test..|"},
        {"@FIRST_NAME($A)|", SampleCaller::Past, "Test      |"},
        {"@FIRST_NAME(x)|", SampleCaller::Past, "Test..|"},
        {"@FIRST_NAME()|", SampleCaller::Past, "Test..|"},
        {"@FIRST_NAME(-5)|", SampleCaller::Past, "Test..|"},
        {"@FIRST_NAME(2147483648)|", SampleCaller::Past, "Test..|"},
        {"@FIRST_NAME(-2147483648)|", SampleCaller::Past, "Test..|"},
        {"@FIRST_NAME(2147483647)|", SampleCaller::Past, "Test" + std::string(251, ' ')},
        {"@NODE(300)|", SampleCaller::Past, std::string(254, ' ') + "2"},
        {"@NODE(-2147483648)|", SampleCaller::Past, "2|"},
        // Insertions cut the line at 255; what is cut off is never expanded.
        {x240 + "@NAME(20)", SampleCaller::Past, x240 + "Test Luser     "},
        {x236 + "@NAME(20)@NODE(3)", SampleCaller::Past, x236 + "Test Luser         "},
        // Percent passes: the loop goes on only while a lower-case "$percent" is left.
        {"$PERCENT(1,2) $PERCENT(3,4)", SampleCaller::Past, "200 $PERCENT(3,4)"},
        {"$percent(1,2) $percent(3,4)", SampleCaller::Past, "200 133"},
        {"$PERCENT(1,2) $percent(3,4)", SampleCaller::Past, "200 133"},
        {"$percent(1,2) $PERCENT(3,4)", SampleCaller::Past, "200 $PERCENT(3,4)"},
        {"$Percent(4,1)", SampleCaller::Past, " 25"},
        {Repeat("$percent(1,1)", 6), SampleCaller::Past, Repeat("100", 5) + "$percent(1,1)"},
        // The percent function reads what the macro passes left in its arguments.
        {"$PERCENT(@NODE(3),1)", SampleCaller::Past, " 50"},
        {"$PERCENT(1,2", SampleCaller::Past, "2001,2"},
    };
    for (const ExpansionCase& c : cases) EXPECT_EQ(Expand(c), c.expected) << "line: " << c.line;
}

TEST(ExpansionEngine, PercentErrorWritesItsLineAndEndsTheRun) {
    const std::string lines[] = {"$PERCENT(1)", "x$PERCENT(1,2", "a $percent() b"};
    for (const std::string& text : lines) {
        const auto board = BoardWithCaller(SampleCaller::Past);
        ShortText line = ShortText::From(text);
        try {
            ExpandOn(*board, line);
            ADD_FAILURE() << "no stop for " << text;
        } catch (const RunEnded& ended) {
            EXPECT_EQ(ended.exitCode, 11) << text;
        }
        EXPECT_EQ(ScreenRow(ConsoleInOrder(board->terminal.console), 1),
                  "Error #11: Invalid number of parameters in function $percent")
            << text;
    }
}

TEST(WidthRules, FitAlignAndTwoDigits) {
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    const ShortText test = ShortText::From("Test");
    const struct {
        int32_t width;
        std::string expected;
    } fits[] = {{6, "Test  "},
                {4, "Test"},
                {3, "T.."},
                {2, ".."},
                {1, "Test.."},
                {0, "Test.."},
                {-5, "Test.."},
                {Min, "Test.."},
                {255, "Test" + std::string(251, ' ')},
                {256, "Test" + std::string(251, ' ')},
                {Max, "Test" + std::string(251, ' ')}};
    for (const auto& c : fits) EXPECT_EQ(FitTextToWidth(test, c.width).View(), c.expected) << c.width;
    // A full text longer than the width still gets its "..", cut at 255.
    const ShortText full = ShortText::From(std::string(255, 'a'));
    EXPECT_EQ(FitTextToWidth(full, 0).View(), std::string(255, 'a'));
    EXPECT_EQ(FitTextToWidth(full, 10).View(), std::string(8, 'a') + "..");

    const ShortText two = ShortText::From("2");
    const struct {
        int32_t width;
        std::string expected;
    } aligns[] = {{3, "  2"},
                  {1, "2"},
                  {0, "2"},
                  {-3, "2"},
                  {Min, "2"},
                  {255, std::string(254, ' ') + "2"},
                  {300, std::string(254, ' ') + "2"},
                  {Max, std::string(254, ' ') + "2"}};
    for (const auto& c : aligns) EXPECT_EQ(AlignNumberToWidth(two, c.width).View(), c.expected) << c.width;
    EXPECT_EQ(AlignNumberToWidth(ShortText::From("-12345"), 3).View(), "-12345");

    const struct {
        int32_t n;
        std::string_view expected;
    } digits[] = {{0, "00"}, {9, "09"}, {10, "10"}, {59, "59"}, {123, "123"}, {-5, "0-5"}, {65535, "65535"}};
    for (const auto& c : digits) EXPECT_EQ(FormatTwoDigits(c.n).View(), c.expected) << c.n;
}

TEST(FatalError, RingsWritesTheNumberedLineAndEndsWithTheCode) {
    Console console;
    ConsoleWriteText(console, ShortText::From("before"));
    try {
        FatalError(console, 11, ShortText::From("Invalid number of parameters in function $percent"));
    } catch (const RunEnded& ended) {
        EXPECT_EQ(ended.exitCode, 11);
    }
    const ConsoleScreen& screen = ConsoleInOrder(console);
    EXPECT_TRUE(screen.bellRang);
    EXPECT_EQ(ScreenRow(screen, 1), "beforeError #11: Invalid number of parameters in function $percent");
    EXPECT_EQ(screen.row, 2);
    EXPECT_EQ(screen.column, 1);

    Console other;
    try {
        FatalError(other, 7, ShortText::From("x"));
    } catch (const RunEnded& ended) {
        EXPECT_EQ(ended.exitCode, 7);
    }
    EXPECT_EQ(ScreenRow(other.screen, 1), "Error #7: x");
}

// The expander keeps an index of the line's tokens through every edit; on lines dense with tokens,
// stray "@", arguments with and without ")" and percent calls, it must agree with the plain
// expansion (one full search per entry and pass) in the text it gives and in how a run stops.
TEST(ExpandMacros, AgreesWithThePlainExpansionOnRandomDenseLines) {
    std::vector<std::string> pieces;
    for (const MacroEntry& entry : MacroCatalogue) pieces.emplace_back(entry.token);
    for (const char* piece :
         {"@",     "@@",        ")",         "(",    "3",   "12",   "-1",          " ", ",",  "x",
          "name(", "$percent(", "$PERCENT(", "100,", "50)", "1,2)", "219,176,20)", "$", "\t", "\x1b[31m"}) {
        pieces.emplace_back(piece);
    }
    using Expander = void (*)(Terminal&, const BoardRecords&, ShortText&);
    const Expander ExpandOneByOne = [](Terminal& terminal, const BoardRecords& records, ShortText& line) {
        ExpansionProbe probe{.forceOneByOne = true};
        ExpandMacros(terminal, records, line, probe);
    };
    auto run = [](Expander expand, SampleCaller caller, const std::string& text) {
        const auto board = BoardWithCaller(caller);
        ShortText line = ShortText::From(text);
        uint8_t exitCode = 0;
        try {
            expand(board->terminal, board->records, line);
        } catch (const RunEnded& ended) {
            exitCode = ended.exitCode;
        }
        return std::pair{std::string(line.View()), exitCode};
    };
    std::mt19937 random(20241221);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const size_t target = random() % 300;
        while (text.size() < target) text += pieces[random() % pieces.size()];
        const SampleCaller caller = random() % 2 ? SampleCaller::Online : SampleCaller::Past;
        const auto expected = run(ReferenceExpandMacros, caller, text);
        ASSERT_EQ(run(ExpandMacros, caller, text), expected) << "line: " << text;
        ASSERT_EQ(run(ExpandOneByOne, caller, text), expected) << "line: " << text;
    }

    // Full lines in which every pass is busy (HeavyLine): values that grow the line past 255,
    // arguments read as widths in every shape, values holding tokens, percent calls of macros.
    for (int i = 0; i < 5000; ++i) {
        std::vector<uint8_t> choices(1 + random() % 24);
        for (uint8_t& choice : choices) choice = static_cast<uint8_t>(random());
        const std::string text = HeavyLine(choices);
        const SampleCaller caller = i % 3 == 0   ? SampleCaller::Empty
                                    : i % 3 == 1 ? SampleCaller::Past
                                                 : SampleCaller::Online;
        const auto expected = run(ReferenceExpandMacros, caller, text);
        const auto actual = run(ExpandMacros, caller, text);
        ASSERT_EQ(actual, expected) << "line: " << text;
    }
}

// The passes are made all at once unless an argument holds an occurrence or lacks its ")", a
// value joins a token, or the 255 limit cuts into what the passes still need. Lines at each of
// those edges, each with the way the expander takes for every caller, and both ways (the one
// walk where it is taken, and the passes one by one forced) against the plain expansion.
TEST(ExpandMacros, AgreesWithThePlainExpansionAtTheEdgesOfMakingAllPassesAtOnce) {
    using Paths = std::array<MacroPassPath, 3>;  // for the empty record, the past and the on-line caller
    constexpr Paths Walk = {MacroPassPath::OneWalk, MacroPassPath::OneWalk, MacroPassPath::OneWalk};
    constexpr Paths OneByOne = {MacroPassPath::OneByOne, MacroPassPath::OneByOne, MacroPassPath::OneByOne};
    constexpr Paths NoPass = {MacroPassPath::None, MacroPassPath::None, MacroPassPath::None};
    struct Edge {
        std::string line;
        std::string_view whoText;
        Paths paths;
    };
    std::vector<Edge> edges = {
        {"@NAME(30)" + std::string(246, ' '), {}, Walk},        // the cut takes only blanks
        {Repeat("@NAME(30)", 28), {}, OneByOne},                // the cut takes occurrences
        {Repeat("@MIN", 8) + Repeat("@NAME(3)", 7), {}, Walk},  // more than five of an entry
        {"@NAME(@HOUR)@HOUR@NAME(5)", {}, OneByOne},            // an argument holds an occurrence
        {"@NODE(3 @HOUR", {}, OneByOne},                        // no ")" at the line's start: the rest is the argument
        {"x@NODE(3 @HOUR", {}, Walk},                           // no ")" elsewhere: only the token goes
        {"@NODE(3@HOUR)@NODE(2", {}, OneByOne},                 // no ")" in the second pass
        {"@NAME(4 x", {}, OneByOne},                            // no ")" at the line's start
        {"x@WHOTEXT(3)@NODE(2", "a)b", OneByOne},               // a value brings a ")" before
        {"x@NODE(3 @WHOTEXT(", "a)b", OneByOne},                // and behind a token without one
        {"@@WHOTEXT(4)@HOUR", "HOUR", OneByOne},                // a value continues a token
        {"@TI@WHOTEXT(6)S_ON@TIMES_ON", "MES@HO", Walk},        // and begins one the line holds as it is
        {"@WHOTEXT(4)@MIN@MIN", "@MIN", OneByOne},              // a value holds a token
        // An empty value joins its sides; ".." for a caller's name keeps them apart.
        {"@HO@NAME(0)UR@HOUR", {}, {MacroPassPath::OneByOne, MacroPassPath::OneWalk, MacroPassPath::OneWalk}},
        {Repeat("@MIN", 5) + "@@WHOTEXT(4)", "MIN", OneByOne},  // a join in the sixth place
        {"no macro here", {}, NoPass},
    };
    // The cut of 11 characters against tails of 10 to 12 behind the last occurrence.
    for (const int tail : {10, 11, 12}) {
        const std::string occurrences = "@NAME(20)@HOUR";
        edges.push_back({std::string(255 - occurrences.size() - static_cast<size_t>(tail), 'y') + occurrences +
                             std::string(static_cast<size_t>(tail), ' '),
                         {},
                         tail < 11 ? OneByOne : Walk});
    }
    const SampleCaller callers[] = {SampleCaller::Empty, SampleCaller::Past, SampleCaller::Online};
    for (const Edge& edge : edges) {
        for (size_t c = 0; c < std::size(callers); ++c) {
            SCOPED_TRACE(::testing::Message() << "line: " << edge.line << ", caller " << c);
            const auto board = [&] {
                auto made = BoardWithCaller(callers[c]);
                if (!edge.whoText.empty()) made->records.caller.whoText = ShortText::From(edge.whoText);
                return made;
            };
            const auto run = [&](ExpansionProbe probe) {
                const auto on = board();
                ShortText line = ShortText::From(edge.line);
                ExpandMacros(on->terminal, on->records, line, probe);
                return std::pair{std::string(line.View()), probe.taken};
            };
            const auto reference = board();
            ShortText expected = ShortText::From(edge.line);
            ReferenceExpandMacros(reference->terminal, reference->records, expected);
            EXPECT_EQ(run({}), std::pair(std::string(expected.View()), edge.paths[c]));
            const MacroPassPath forced =
                edge.paths[c] == MacroPassPath::None ? MacroPassPath::None : MacroPassPath::OneByOne;
            EXPECT_EQ(run({.forceOneByOne = true}), std::pair(std::string(expected.View()), forced));
        }
    }
}
