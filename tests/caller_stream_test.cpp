// The stream a caller receives (--format stream), replayed through the board's own writer and
// console on a fresh terminal: it must draw exactly the run's screen, cell for cell, for every
// example and for templates that stop, wrap, scroll, clear and carry sequences across lines.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "run/program_run.h"
#include "terminal/ansi_writer.h"
#include "test_support.h"

namespace {
// The stream's lines through the writer, each CR LF as the line end the writer adds; a last
// piece without one straight to the console, as the board's messages are written.
ConsoleScreen Replay(const std::string& stream) {
    const std::unique_ptr<Terminal> terminal = std::make_unique<Terminal>();
    ConsoleOpen(terminal->console);
    size_t start = 0;
    try {
        for (size_t end; (end = stream.find("\r\n", start)) != std::string::npos; start = end + 2)
            WriteAnsiLine(*terminal, ShortText::From(std::string_view(stream).substr(start, end - start)));
        ConsoleWriteText(terminal->console, ShortText::From(std::string_view(stream).substr(start)));
    } catch (const RunEnded&) {
        ADD_FAILURE() << "the replay stopped";
    }
    return ConsoleInOrder(terminal->console);
}

void ExpectReplayDrawsTheScreen(std::string_view name, std::string_view templateBytes, uint32_t breakAfter = 0) {
    SCOPED_TRACE(std::string(name));
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = FixedClock;
    input.keepStream = true;
    input.breakAfterCharacters = breakAfter;
    const RunOutput output = RunQuorvin(input);
    ASSERT_FALSE(output.stream.empty());
    const ConsoleScreen replayed = Replay(output.stream);
    for (int row = 0; row < ScreenRows; ++row)
        for (int column = 0; column < ScreenColumns; ++column) {
            const ScreenCell& want = output.screen.cells[row][column];
            const ScreenCell& got = replayed.cells[row][column];
            ASSERT_TRUE(want.glyph == got.glyph && want.attribute == got.attribute)
                << "row " << row + 1 << " column " << column + 1;
        }
    EXPECT_EQ(replayed.row, output.screen.row);
    EXPECT_EQ(replayed.column, output.screen.column);
}

constexpr const char* Examples[] = {"quorvin",  "colours-and-boxes", "bar-graphs",    "width-rules",
                                    "sections", "template-error",    "recent-callers"};

TEST(CallerStream, ReplayThroughTheWriterDrawsEveryExample) {
    for (const char* name : Examples)
        ExpectReplayDrawsTheScreen(name, ReadWholeFile(std::string(QUORVIN_SOURCE_DIR) + "/examples/" + name + ".frm"));
}

// A template of header lines, the caller block's one line and a footer line.
std::string Shape(std::initializer_list<std::string_view> header, std::string_view footer = "footer") {
    std::string text = "[HEADER_BEGIN]\r\n";
    for (std::string_view line : header) text += std::string(line) + "\r\n";
    return text + CrLf({"[USER]", "@NAME(20) @LOGIN_TIME(:)", "[HEADER_END]", footer});
}

TEST(CallerStream, ReplayDrawsTheScreenOfEveryShape) {
    const std::string full(80, '#');
    const std::string many = [] {
        std::string lines;
        for (int line = 0; line < 40; ++line) lines += "line " + std::to_string(line) + "\r\n";
        return lines;
    }();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a sequence across lines", Shape({"\x1b[1;3", "1mred\x1b[", "5;10Hmoved"})},
        {"full rows and row 25", Shape({"\x1b[2J" + full + full, "\x1b[25;1H" + full})},
        {"save, restore, erase", Shape({"\x1b[44;2J\x1b[s\x1b[10;10Hx\x1b[uy\x1b[K"})},
        {"tabs, form feed, controls", Shape({"a\tb\x0c"
                                             "c\x08\x01\x1bz\x7f\x07"})},
        {"many lines scroll", Shape({many})},
        {"a template error", CrLf({"[HEADER_BEGIN]", "text", "[USER]"})},
        {"a numbered error", Shape({"before", "$PERCENT(1)"})},
        {"a run-time stop", Shape({"before", "$PERCENT(100,50,219,176,0)"})},
    };
    for (const Case& shape : cases) ExpectReplayDrawsTheScreen(shape.name, shape.bytes);
}

// The break key at every character the console writes, in the banner, in runs of glyphs, after
// colours, at a line end: the stream holds what the console took of the line, then "^C".
TEST(CallerStream, ABreakEndsTheStreamWhereTheConsoleStopped) {
    const std::string lines = Shape({"plain\tand a tab", "\x1b[1;33mbright\x1b[0m then \xdb\xdb\xdb\x1b[5Cmoved"});
    const std::string stop = Shape({"before", "$PERCENT(1)"});
    for (uint32_t at = 1; at <= 220; ++at) {
        ExpectReplayDrawsTheScreen("lines, break at " + std::to_string(at), lines, at);
        ExpectReplayDrawsTheScreen("a numbered error, break at " + std::to_string(at), stop, at);
    }
}

TEST(CallerStream, HoldsTheStopsMessagesAndTheBanner) {
    RunInput input;
    input.clock = FixedClock;
    input.keepStream = true;
    const std::string bytes = Shape({"before", "$PERCENT(1)"});
    input.templateBytes = bytes;
    const RunOutput output = RunQuorvin(input);
    EXPECT_EQ(output.exitCode, 11);
    EXPECT_EQ(output.stream.rfind("\r\n" + std::string(ProgramTitle) + "\r\n", 0), 0u);
    EXPECT_NE(output.stream.find("before\r\n\aError #11"), std::string::npos) << output.stream;
    const std::string stopped = Shape({"$PERCENT(100,50,219,176,0)"});
    input.templateBytes = stopped;
    EXPECT_NE(RunQuorvin(input).stream.find("\r\nRuntime error 200 at "), std::string::npos);
    input.breakAfterCharacters = 120;
    const RunOutput broken = RunQuorvin(input);
    EXPECT_EQ(broken.exitCode, 255);
    EXPECT_TRUE(broken.stream.ends_with("\r\n^C\r\n")) << broken.stream;
}
}  // namespace
