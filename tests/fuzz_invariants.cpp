/*
 * Feeds arbitrary bytes to whole runs, macro expansion, the ANSI writer and the percent and real
 * arithmetic, and answers with an empty string or with the first fault found. Each check decodes
 * the input, carries out the operation and catches the RunEnded that a stop throws, then tests the
 * exit code, the cursor, the frames or the result. Results are also compared with a repeated run,
 * a reference expander or arithmetic done here in 64 bits. Boards, terminals and consoles are made
 * anew for each repetition, so a difference points to state that leaked or was never set.
 */
#include "fuzz_invariants.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "heavy_lines.h"
#include "macros/board_records.h"
#include "macros/expansion_engine.h"
#include "macros/percent_bar.h"
#include "output_checker.h"
#include "reference_expander.h"
#include "run/program_run.h"
#include "run/sample_callers.h"
#include "terminal/ansi_writer.h"
#include "test_support.h"
#include "text/run_stop.h"
#include "text/six_byte_real.h"

namespace {
constexpr uint32_t BreakPointRange = 4096;  // more console characters than most previews write
// One input in this many gets the second run.
constexpr uint32_t SecondRunShare = 4;
// A normalised significand has its top bit set, so it lies from SignificandLow up to, but not
// including, SignificandHigh.
constexpr uint64_t SignificandLow = uint64_t{1} << (RealSignificandBits - 1);
constexpr uint64_t SignificandHigh = uint64_t{1} << RealSignificandBits;

// The view borrows the input's memory and is valid only as long as the input is.
std::string_view Bytes(FuzzInput input) { return {reinterpret_cast<const char*>(input.data()), input.size()}; }

ShortText TextOf(FuzzInput input) { return ShortText::From(Bytes(input)); }

bool IsKnownExitCode(uint8_t code) {
    return std::find(RunExitCodes.begin(), RunExitCodes.end(), code) != RunExitCodes.end();
}

// Besides the cells this compares the cursor, the current attribute and the bell. Two screens can
// look alike and still differ in where and how the next character would be drawn.
bool SameScreen(const ConsoleScreen& a, const ConsoleScreen& b) {
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            const ScreenCell& x = a.cells[row][column];
            const ScreenCell& y = b.cells[row][column];
            if (x.glyph != y.glyph || x.attribute != y.attribute) return false;
        }
    }
    return a.column == b.column && a.row == b.row && a.attribute == b.attribute && a.bellRang == b.bellRang;
}

// The cursor counts from 1, whereas the cells array is indexed from 0, so the last column is
// ScreenColumns itself.
std::string CheckCursor(const ConsoleScreen& screen) {
    if (screen.column < 1 || screen.column > ScreenColumns || screen.row < 1 || screen.row > ScreenRows) {
        return "cursor off the screen at column " + std::to_string(screen.column) + ", row " +
               std::to_string(screen.row);
    }
    return {};
}

// Both presentations of the screen pass the output checker; `terminalFrame` when already presented.
std::string CheckPresentations(const ConsoleScreen& screen, const std::string& terminalFrame = {}) {
    for (const PresentationMode mode :
         {PresentationMode::Terminal, PresentationMode::Terminal16, PresentationMode::PlainText}) {
        // A frame handed in can stand only for Terminal mode; the other modes are presented here
        // from the screen.
        const bool presented = mode == PresentationMode::Terminal && !terminalFrame.empty();
        const std::string fault = FindOutputFault(presented ? terminalFrame : PresentScreen(screen, mode), mode);
        if (fault.empty()) continue;
        return (mode == PresentationMode::Terminal     ? "terminal frame: "
                : mode == PresentationMode::Terminal16 ? "16-colour frame: "
                                                       : "plain text: ") +
               fault;
    }
    return {};
}

std::string CheckExitCode(uint8_t code) {
    return IsKnownExitCode(code) ? std::string{} : "unknown exit code " + std::to_string(code);
}

// The board that a run has when the report expands its lines.
std::unique_ptr<Board> PreparedBoard(bool onlineCaller) {
    std::unique_ptr<Board> board = ExpansionBoard(FixedClock);
    const CallerDay& samples = SampleCallerDay();
    // The first online or the first past sample caller is loaded against the board's own clock, so
    // that a repeated expansion sees the same record.
    board->records.caller = LoadedCaller(onlineCaller ? samples.online[0] : samples.past[0], board->records.clock);
    return board;
}

// What one expansion leaves behind: the line as expanded, or as far as it got before a stop, the
// exit code with 0 for no stop, and the screen.
struct ExpansionResult {
    ShortText line;
    uint8_t exitCode;
    ConsoleScreen screen;
};

using Expander = void (*)(Terminal& terminal, const BoardRecords& records, ShortText& line);

// The expander with its passes made one by one, never in one walk.
void ExpandOneByOne(Terminal& terminal, const BoardRecords& records, ShortText& line) {
    ExpansionProbe probe{.forceOneByOne = true};
    ExpandMacros(terminal, records, line, probe);
}

// Expands a copy of the line on a new board and writes it to the terminal. The expander is a
// parameter so that different ways of expanding go through the same steps and can be compared
// field by field.
ExpansionResult ExpandOnce(bool onlineCaller, const ShortText& line, Expander expand = ExpandMacros) {
    const std::unique_ptr<Board> board = PreparedBoard(onlineCaller);
    ExpansionResult result{line, 0, {}};
    try {
        expand(board->terminal, board->records, result.line);
        WriteAnsiLine(board->terminal, result.line);
    } catch (const RunEnded& ended) {
        // The screen is taken after FinishRun, so whatever ending the run does to the console
        // takes part in the comparison.
        result.exitCode = FinishRun(board->terminal.console, ended).exitCode;
    }
    result.screen = ConsoleInOrder(board->terminal.console);
    return result;
}

// The collector is kept beside the screen because an unfinished escape sequence is not visible in
// the cells.
struct ChunkResult {
    std::string fault;
    ConsoleScreen screen;
    EscapeCollector collector;
};

// Reads the input as chunks, each a length byte followed by that many bytes: 3 a b c 1 d writes
// "abc" and then "d". One terminal takes all chunks, so an escape sequence may begin in one write
// and end in a later one.
ChunkResult WriteChunks(FuzzInput input) {
    const auto terminal = std::make_unique<Terminal>();
    ChunkResult result{};
    try {
        for (size_t at = 0; at < input.size() && result.fault.empty();) {
            // A length beyond the end is cut to what is left: 200 with five bytes remaining takes
            // five. Since at is below the size, the subtraction cannot wrap.
            const size_t length = std::min<size_t>(input[at], input.size() - at - 1);
            WriteAnsiLine(*terminal, TextOf(input.subspan(at + 1, length)));
            // The length byte is always stepped over, so a chunk of length 0 still moves on and
            // the loop ends.
            at += 1 + length;
            result.fault = CheckCursor(ConsoleInOrder(terminal->console));
            const EscapeCollector& collector = terminal->collector;
            // While idle the collector must be empty; left-over characters would otherwise become
            // the start of the next sequence.
            if (collector.state == CollectorState::Idle && collector.sequence.length != 0) {
                result.fault = "sequence kept while idle";
            }
        }
    } catch (const RunEnded& ended) {
        // Any stop is a fault here, unlike in ExpandOnce, where it gives an exit code to compare.
        result.fault = "the writer stopped the run with " + std::to_string(ended.exitCode);
    }
    result.screen = ConsoleInOrder(terminal->console);
    result.collector = terminal->collector;
    return result;
}

// Rounds a / b to the nearest whole number, an exact half away from zero; empty beyond 32 bits.
std::optional<int32_t> RoundedQuotient(int64_t a, int64_t b) {
    // The division cuts toward zero and the remainder then decides on one step away from it: 7 / 2
    // gives 3 with remainder 1 and becomes 4, and -7 / 2 becomes -4. The caller must keep b from
    // being 0.
    int64_t quotient = a / b;
    const int64_t remainder = a % b;
    // The direction comes from the signs of a and b, not from the quotient, which has lost its
    // sign when it is 0: -1 / 2 must become -1.
    if (2 * std::llabs(remainder) >= std::llabs(b)) quotient += (a < 0) != (b < 0) ? -1 : 1;
    if (quotient < INT32_MIN || quotient > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(quotient);
}

// Zero has exactly one valid form, without sign and with exponent 0. Any other value needs the top
// bit of its significand set.
bool IsNormalised(const SixByteReal& x) {
    return x.significand == 0 ? !x.negative && x.exponent == 0
                              : x.significand >= SignificandLow && x.significand < SignificandHigh;
}

// The pieces of an argument text between its commas, each read as a number (0 when it is none).
std::array<int32_t, 8> ReadPieces(ShortText rest, int32_t& count) {
    // Works on its own copy of the text. "3,12,x" gives 3, 12 and 0 with a count of 3; an empty
    // text counts as one piece, and a comma at the end adds an empty one.
    std::array<int32_t, 8> values{};
    count = 0;
    for (;;) {
        ShortText piece = rest;
        const int16_t comma = TextFindChar(',', rest);
        // Positions count from 1, with 0 for no comma. Deleting ShortTextCapacity characters from
        // the comma on clears the rest whatever its length.
        if (comma != 0) TextDelete(piece, comma, ShortTextCapacity);
        // Pieces after the eighth are counted but not stored, so that the count stays right for
        // the parameter check.
        if (count < static_cast<int32_t>(values.size()))
            values[static_cast<size_t>(count)] = TextToInteger(piece).value;
        ++count;
        if (comma == 0) return values;
        TextDelete(rest, 1, comma);
    }
}

// Works out the expected answer from the pieces: total, part and, for a bar, fill code, empty code
// and width. The order of the checks matters where an argument has several faults: the parameter
// count comes first, then the percentage, then a width of 0.
std::string CheckPercentResult(const ShortText& argument, const ShortText& result, uint8_t exitCode) {
    int32_t count = 0;
    const std::array<int32_t, 8> values = ReadPieces(argument, count);
    if (count != 2 && count != 5) {
        return exitCode == ExitWrongParameterCount ? std::string{} : "wrong parameter count not stopped with 11";
    }
    // A total of 0 is taken as 1, so "0,5" is 500 percent and not a division by zero.
    const int32_t total = values[0] == 0 ? 1 : values[0];
    // The multiplication wraps at 32 bits: a part of 30000000 gives 3000000000, which becomes
    // -1294967296, and the percentage follows from that.
    const int32_t hundredfold = WrapToInt32(int64_t{values[1]} * 100);
    // Empty only when the wrapped product is the lowest 32-bit number and the total is -1, as in
    // "-1,536870912".
    const std::optional<int32_t> percentage = RoundedQuotient(hundredfold, total);
    if (!percentage)
        return exitCode == ExitRoundRange ? std::string{} : "percentage beyond 32 bits not stopped with 207";
    // The short form is a number filled up with blanks on the left to three characters: "8,3" is
    // 300 / 8 = 37.5, rounded to 38 and shown as " 38". Longer numbers are not cut.
    if (count == 2) {
        if (exitCode != 0) return "percentage stopped with " + std::to_string(exitCode);
        ShortText expected = IntegerToText(*percentage);
        while (expected.length < 3) TextInsert(ShortText::From(" "), expected, 1);
        return result == expected
                   ? std::string{}
                   : "percentage " + std::string(result.View()) + " is not " + std::string(expected.View());
    }
    const int32_t width = values[4];
    if (width == 0) return exitCode == ExitDivisionByZero ? std::string{} : "bar of width 0 not stopped with 200";
    if (exitCode == ExitRoundRange) return {};  // a filled length beyond 32 bits
    if (exitCode != 0) return "bar stopped with " + std::to_string(exitCode);
    // Only the low byte of a character code counts, so 475 draws the same as 219.
    const auto fill = static_cast<uint8_t>(values[2] & 0xFF);
    const auto empty = static_cast<uint8_t>(values[3] & 0xFF);
    int32_t filled = 0;
    while (filled < result.length && result.chars[filled] == fill) ++filled;
    // With equal fill and empty characters the border between the two parts cannot be seen, so
    // neither this check nor the one on the filled length applies.
    if (fill != empty &&
        std::any_of(result.chars + filled, result.chars + result.length, [&](uint8_t ch) { return ch != empty; })) {
        return "bar is not fill characters followed by empty ones";
    }
    // Length and share are checked only for a width that fits a text and a percentage from 0 to
    // 100; outside these ranges only the order of the characters is checked.
    if (width > 0 && width <= ShortTextCapacity && *percentage >= 0 && *percentage <= 100) {
        if (result.length != width)
            return "bar of " + std::to_string(result.length) + " cells for width " + std::to_string(width);
        // Compared in hundredths of a cell, with one cell of tolerance: 38 percent of 20 is 760,
        // and 8 filled cells are 800, a difference of 40 where up to 100 passes.
        const int64_t exactTimesHundred = int64_t{*percentage} * width;
        if (fill != empty && std::llabs(int64_t{filled} * 100 - exactTimesHundred) > 100) {
            return "filled length " + std::to_string(filled) + " far from " + std::to_string(*percentage) + "% of " +
                   std::to_string(width);
        }
    }
    return {};
}

// The first two pieces as a division: exactly rounded, its integral part exact, every value
// normalised; the further pieces divide on and may underflow, a final 1 / x may overflow.
std::string CheckRealOperations(const ShortText& argument) {
    int32_t count = 0;
    const std::array<int32_t, 8> values = ReadPieces(argument, count);
    const int32_t a = values[0];
    // A single piece is divided by 1, so one number alone also goes through the division.
    const int32_t b = count > 1 ? values[1] : 1;
    const SixByteReal x = RealFromInteger(a);
    const SixByteReal y = RealFromInteger(b);
    if (!IsNormalised(x) || !IsNormalised(y)) return "integer not normalised";
    // Integers must survive the way to a real and back, or the checks below would measure the
    // conversion and not the division.
    if (RealRound(x) != a) return "integer does not round back to itself";
    uint8_t expectedStop = 0;
    // The zero divisor is sorted out first because RoundedQuotient would itself divide by it.
    const std::optional<int32_t> rounded = b == 0 ? std::nullopt : RoundedQuotient(a, b);
    if (b == 0) expectedStop = ExitDivisionByZero;
    else if (!rounded) expectedStop = ExitRoundRange;
    try {
        const SixByteReal quotient = RealDivide(x, y);
        if (!IsNormalised(quotient)) return "quotient not normalised";
        const int32_t got = RealRound(quotient);  // stops with 207 where the quotient is beyond 32 bits
        // Getting this far means that neither the division nor the rounding stopped, which is
        // wrong when a stop was expected.
        if (expectedStop != 0) return "no stop where " + std::to_string(expectedStop) + " was due";
        if (got != rounded.value_or(0))
            return "quotient rounds to " + std::to_string(got) + ", not " + std::to_string(rounded.value_or(0));
        // The integral part cuts toward zero where RealRound goes to the nearest: for "-7,2" the
        // quotient rounds to -4, but its integral part is -3.
        const SixByteReal whole = RealIntegralPart(quotient);
        if (!IsNormalised(whole)) return "integral part not normalised";
        if (RealRound(whole) != static_cast<int32_t>(int64_t{a} / b))
            return "integral part is not the truncated quotient";
        SixByteReal chain = quotient;
        // Goes on from the third piece and no further than the values stored, since count may be
        // larger than the array.
        for (int32_t i = 2; i < std::min<int32_t>(count, static_cast<int32_t>(values.size())); ++i) {
            // A zero ends the chain, so no division by zero can arise from the further pieces.
            if (values[static_cast<size_t>(i)] == 0) break;
            chain = RealDivide(chain, RealFromInteger(values[static_cast<size_t>(i)]));
            if (!IsNormalised(chain)) return "chained quotient not normalised";
        }
        // A chain that has underflowed to zero has no inverse and is left out.
        if (count > 2 && chain.significand != 0) {
            const SixByteReal inverse = RealDivide(RealFromInteger(1), chain);
            if (!IsNormalised(inverse)) return "inverse not normalised";
        }
    } catch (const RunEnded& ended) {
        // A stop is right only with the very code worked out beforehand.
        if (ended.exitCode == expectedStop) return {};
        // Only the overflow of the final inverse may stop where no stop was due.
        if (expectedStop == ExitNormal && count > 2 && ended.exitCode == ExitDivisionOverflow) return {};
        return "real operations stopped with " + std::to_string(ended.exitCode);
    }
    return {};
}
}  // namespace

// The first run has no break point and is presented, which makes it the measure for the second.
std::string CheckWholeRun(FuzzInput input) {
    // One run presented both ways: each frame passes the output checker.
    RunInput run;
    run.templateBytes = Bytes(input);
    run.clock = FixedClock;
    run.mode = PresentationMode::Terminal;
    const RunOutput first = RunQuorvin(run);
    if (std::string fault = CheckExitCode(first.exitCode); !fault.empty()) return fault;
    if (std::string fault = CheckCursor(first.screen); !fault.empty()) return fault;
    if (std::string fault = CheckPresentations(first.screen, first.presented); !fault.empty()) return fault;

    // For one input in SecondRunShare, once more with the break key at a point that the input
    // picks, also inside an escape sequence or a stop. Where the run ends before that point, the
    // second run repeats the first exactly: nothing of one run leaks into the next. The share keeps
    // the run rate up; the choice depends on the input only, so a finding replays.
    uint32_t hash = 1;
    for (const uint8_t byte : input) hash = hash * 31 + byte;  // wraps, as intended
    if (hash % SecondRunShare != 0) return {};
    // The hash is a multiple of SecondRunShare here; dividing first makes all points from 1 to
    // BreakPointRange possible instead of only every fourth. A hash of 40 gives 10 + 1 = 11.
    run.breakAfterCharacters = hash / SecondRunShare % BreakPointRange + 1;
    // The second run is judged by its screen and exit code, so no frame is needed.
    run.present = false;
    const RunOutput second = RunQuorvin(run);
    // A second run that did not end by the break must equal the first in full. If only the second
    // ended that way, its screen is rightly different and just the cursor is checked.
    if (second.exitCode != ExitBreak || first.exitCode == ExitBreak) {
        if (second.exitCode != first.exitCode || !SameScreen(second.screen, first.screen)) {
            return "a second run of the same template differs";
        }
        return {};
    }
    return CheckCursor(second.screen).empty() ? std::string{} : "after a break: " + CheckCursor(second.screen);
}

namespace {
// The plain expansion is the measure for three others: a repetition, the reference expander and
// the passes made one by one. Line, exit code and screen must agree each time, also when the
// expansion stops.
std::string CheckExpansionOf(bool onlineCaller, const ShortText& line) {
    const ExpansionResult first = ExpandOnce(onlineCaller, line);
    const ExpansionResult again = ExpandOnce(onlineCaller, line);

    if (std::string fault = CheckExitCode(first.exitCode); !fault.empty()) return fault;
    // Apart from a normal end, only a wrong parameter count and the arithmetic stops are accepted;
    // another code can be known to the program and still be a fault here.
    if (first.exitCode != 0 && first.exitCode != ExitWrongParameterCount && first.exitCode != ExitDivisionByZero &&
        first.exitCode != ExitDivisionOverflow && first.exitCode != ExitRoundRange) {
        return "expansion stopped with " + std::to_string(first.exitCode);
    }
    if (std::string fault = CheckCursor(first.screen); !fault.empty()) return fault;
    if (std::string fault = CheckPresentations(first.screen); !fault.empty()) return fault;
    if (!(again.line == first.line) || again.exitCode != first.exitCode || !SameScreen(again.screen, first.screen)) {
        return "a second expansion of the same line differs";
    }
    const ExpansionResult reference = ExpandOnce(onlineCaller, line, ReferenceExpandMacros);
    if (!(reference.line == first.line) || reference.exitCode != first.exitCode ||
        !SameScreen(reference.screen, first.screen)) {
        return "the expansion differs from the plain one-search-per-macro expansion";
    }
    const ExpansionResult oneByOne = ExpandOnce(onlineCaller, line, ExpandOneByOne);
    if (!(oneByOne.line == first.line) || oneByOne.exitCode != first.exitCode ||
        !SameScreen(oneByOne.screen, first.screen)) {
        return "the expansion differs from its own passes made one by one";
    }
    // The search for $PERCENT( is made in an upper-case copy, so "$percent(" counts as a macro
    // too. Only a line with neither that nor an @ must come out unchanged.
    ShortText upper = line;
    UpperCaseText(upper);
    if (TextFindChar('@', line) == 0 && TextFind(ShortText::From("$PERCENT("), upper) == 0 && !(first.line == line)) {
        return "a line without macros changed";
    }
    return {};
}
}  // namespace

// The low bit of the first byte picks an online or a past caller, and the remaining bytes are the
// line.
std::string CheckMacroExpansion(FuzzInput input) {
    if (input.empty()) return {};
    return CheckExpansionOf((input[0] & 1) != 0, TextOf(input.subspan(1)));
}

// Takes the same first byte as CheckMacroExpansion, but the remaining bytes steer HeavyLine, which
// builds the line to expand.
std::string CheckHeavyLineExpansion(FuzzInput input) {
    if (input.empty()) return {};
    return CheckExpansionOf((input[0] & 1) != 0, ShortText::From(HeavyLine(input.subspan(1))));
}

std::string CheckAnsiChunks(FuzzInput input) {
    const ChunkResult first = WriteChunks(input);
    if (!first.fault.empty()) return first.fault;
    if (std::string fault = CheckPresentations(first.screen); !fault.empty()) return fault;
    // The second write starts on a new terminal. Its collector is compared as well, because a
    // sequence still open at the end would not show on the screen.
    const ChunkResult again = WriteChunks(input);
    if (!SameScreen(again.screen, first.screen) || again.collector.state != first.collector.state ||
        !(again.collector.sequence == first.collector.sequence)) {
        return "a second write of the same chunks differs";
    }
    return {};
}

// The low bit of the first byte chooses between the real operations and the percent macro; the
// remaining bytes are the argument text.
std::string CheckPercentAndReals(FuzzInput input) {
    if (input.empty()) return {};
    const ShortText argument = TextOf(input.subspan(1));
    if ((input[0] & 1) != 0) return CheckRealOperations(argument);
    ShortText results[2];
    uint8_t codes[2] = {0, 0};
    // One console for each evaluation, so that the second cannot see what the first left.
    Console consoles[2];
    for (int round = 0; round < 2; ++round) {
        try {
            results[round] = EvaluatePercent(consoles[round], argument);
        } catch (const RunEnded& ended) {
            codes[round] = FinishRun(consoles[round], ended).exitCode;
        }
    }
    if (!(results[0] == results[1]) || codes[0] != codes[1]) return "a second evaluation of the same argument differs";
    if (std::string fault = CheckCursor(consoles[1].screen); !fault.empty()) return fault;
    // Both rounds agree by now, so checking the first covers the second. After a stop the text was
    // never assigned, and the code decides.
    return CheckPercentResult(argument, results[0], codes[0]);
}
