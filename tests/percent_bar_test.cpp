/*
 * Tests $PERCENT both as a direct call and through the expansion of a line. Two arguments, total
 * and part, give a right-aligned percentage; five add the filled character, the empty character
 * and the width, and give a bar. Evaluate runs one argument on a fresh console and turns either
 * ending, returned text or a stopped run, into an Outcome that the tables compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "macros/expansion_engine.h"
#include "macros/percent_bar.h"
#include "test_support.h"
#include "text/run_stop.h"

namespace {
constexpr char Full = '\xDB';   // code 219
constexpr char Shade = '\xB0';  // code 176

// The expected bar, with the filled cells first. Counts are given directly, so a test can also
// state bars longer than the width that was asked for.
std::string Bar(size_t fill, size_t empty, char fillChar = Full) {
    return std::string(fill, fillChar) + std::string(empty, Shade);
}

struct Outcome {
    std::string text;   // the returned text, or the first screen row after a stop
    int exitCode = -1;  // -1 when the evaluation returned
};

// A stop arrives as a RunEnded exception. FinishRun has to come before the screen is read, as it
// supplies the exit code and completes the console; the message is then on row 1 because the
// console was new.
Outcome Evaluate(std::string_view argument) {
    Console console;
    try {
        return {std::string(EvaluatePercent(console, ShortText::From(argument)).View())};
    } catch (const RunEnded& ended) {
        const int exitCode = FinishRun(console, ended).exitCode;
        return {ScreenRow(ConsoleInOrder(console), 1), exitCode};
    }
}
}  // namespace

TEST(PercentBar, PercentagesAndBars) {
    // Halves round away from zero: 1 of 8 is 12.5 and shows 13. A total that is zero or no number
    // counts as 1, so "0,5" gives 500; a blank is accepted before a number but not after it, so
    // "100 ,50" gives 5000. Character codes keep their low 8 bits, 475 - 256 = 219 and -80 + 256 =
    // 176. A part of -50 fills -10 of 20 cells, which leaves 30 empty ones, and text ends at 255
    // characters.
    const struct {
        std::string_view argument;
        std::string expected;
    } cases[] = {
        {"3,1", " 33"},
        {"3,2", " 67"},
        {"8,1", " 13"},
        {"8,-1", "-13"},
        {"16,1", "  6"},
        {"200,1", "  1"},
        {"1,1", "100"},
        {"1,20", "2000"},
        {"7,-1", "-14"},
        {"0,5", "500"},
        {"100, 50", " 50"},
        {"100 ,50", "5000"},
        {",", "  0"},
        {"x,y", "  0"},
        {"$64,$32", " 50"},
        // part x 100 wraps in 32 bits.
        {"1,21474837", "-2147483596"},
        {"1,536870912", "-2147483648"},
        {"100,50,219,176,20", Bar(10, 10)},
        {"100,100,219,176,20", Bar(20, 0)},
        {"100,0,219,176,20", Bar(0, 20)},
        {"100,150,219,176,20", Bar(30, 0)},
        {"100,50,219,176,21", Bar(10, 11)},
        {"100,50,x,176,20", Bar(10, 10, '\0')},
        {"100,50,475,-80,20", Bar(10, 10)},
        {"100,50,219,176,1000", Bar(255, 0)},
        {"100,-50,219,176,20", Bar(0, 30)},
        {"100,50,219,176,-20", ""},
        // The filled length keeps its low 16 bits: 65500 is -36, 100000 is -31072.
        {"1,655,219,176,100", Bar(0, 136)},
        {"1,1000,219,176,100", Bar(0, 255)},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Evaluate(c.argument);
        EXPECT_EQ(outcome.exitCode, -1) << c.argument;
        EXPECT_EQ(outcome.text, c.expected) << c.argument;
    }
}

TEST(PercentBar, StopsWithTheirCodes) {
    const std::string parameters = "Error #11: Invalid number of parameters in function $percent";
    // Only two or five arguments are accepted. An empty width reads as 0 and stops the run just as
    // a written 0 does.
    const struct {
        std::string_view argument;
        int exitCode;
        std::string screen;
    } cases[] = {
        {"", ExitWrongParameterCount, parameters},
        {"1", ExitWrongParameterCount, parameters},
        {"1,2,3", ExitWrongParameterCount, parameters},
        {"1,2,3,4", ExitWrongParameterCount, parameters},
        {"1,2,3,4,5,6", ExitWrongParameterCount, parameters},
        {"100,50,219,176,0", ExitDivisionByZero, "Runtime error 200 at"},
        {"100,50,219,176,", ExitDivisionByZero, "Runtime error 200 at"},
        // 536870912 x 100 wraps to -2147483648; divided by -1 it lies beyond 32 bits.
        {"-1,536870912", ExitRoundRange, "Runtime error 207 at"},
        // A percentage of 200 over 2147483647 cells fills twice the 32-bit range.
        {"1,2,219,176,2147483647", ExitRoundRange, "Runtime error 207 at"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Evaluate(c.argument);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.argument;
        // Only the start is compared, as the runtime error goes on with text after "at".
        EXPECT_EQ(outcome.text.substr(0, c.screen.size()), c.screen) << c.argument;
    }
}

TEST(PercentBar, FilledLengthFollowsTheRealRounding) {
    // An exact half does not go one fixed way here: 50 percent of 25 is 12.5 and fills 13, but 50
    // percent of 21 is 10.5 and fills 10. Replacing the calculation with ordinary rounding would
    // break some of these rows.
    const struct {
        int percentage, width, filled;
    } cases[] = {
        {50, 20, 10}, {100, 20, 20}, {97, 20, 19}, {98, 20, 20}, {2, 20, 0},   {3, 20, 1},   {35, 10, 4},
        {50, 25, 13}, {50, 21, 10},  {50, 23, 11}, {25, 42, 10}, {75, 42, 31}, {25, 46, 11},
    };
    for (const auto& c : cases) {
        const auto board = BoardWithCaller(SampleCaller::Empty);
        ShortText line = ShortText::From("$PERCENT(100," + std::to_string(c.percentage) + ",219,176," +
                                         std::to_string(c.width) + ")");
        ExpandOn(*board, line);
        const std::string bar(line.View());
        // The count alone gives a short message on failure; the comparison below also fixes the
        // order and the total length.
        EXPECT_EQ(std::count(bar.begin(), bar.end(), Full), c.filled) << c.percentage << " of " << c.width;
        EXPECT_EQ(bar, Bar(static_cast<size_t>(c.filled), static_cast<size_t>(c.width - c.filled)))
            << c.percentage << " of " << c.width;
    }
}
