#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "output_checker.h"
#include "test_support.h"

namespace {
using namespace std::string_literals;

struct InjectionCase {
    const char* name;
    std::string payload;    // one header line of the template
    std::string shownRow;   // the screen bytes of that line afterwards
    std::string neverSent;  // bytes that must not occur in either presentation
};

constexpr int PayloadRow = 5;  // below the four banner lines

void ExpectHarmless(const InjectionCase& c) {
    SCOPED_TRACE(c.name);
    const std::string frame = CrLf({"[HEADER_BEGIN]", c.payload, "[USER]", "[HEADER_END]"});
    for (const PresentationMode mode : {PresentationMode::Terminal, PresentationMode::PlainText}) {
        const RunOutput out = RunTemplate(frame, mode);
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_EQ(ScreenRow(out.screen, PayloadRow), c.shownRow);
        EXPECT_EQ(FindOutputFault(out.presented, mode), "");
        EXPECT_EQ(out.presented.find(c.neverSent), std::string::npos);
    }
}

// Runs the executable in a folder holding a template, with standard input given as `input`.
ProcessResult RunExecutableWithInput(ProcessInput input) {
    const TemporaryFolder temporary;
    std::ofstream(temporary.Path() / "quorvin.frm", std::ios::binary)
        << CrLf({"[HEADER_BEGIN]", "Hi there", "[USER]", "@NAME(20)|", "[HEADER_END]"});
    return RunProcess({.program = QUORVIN_BINARY, .folder = temporary.Path(), .input = input});
}
}  // namespace

TEST(Injection, ControlSequencesInATemplateShowAsGlyphs) {
    const InjectionCase cases[] = {
        // An ESC not followed by "[" shows as its glyph and drops the next byte; the BEL rings.
        {"OSC title", "\x1b]0;x\x07",
         "\x1b"
         "0;x",
         "\x1b]"},
        {"OSC clipboard", "\x1b]52;c;SGVsbG8=\x07",
         "\x1b"
         "52;c;SGVsbG8=",
         "\x1b]52"},
        {"DCS", "\x1bP1$qm\x1b\\",
         "\x1b"
         "1$qm\x1b",
         "\x1bP"},
        // "n" ends no sequence: the request is collected and never shown nor sent.
        {"cursor position report request", "\x1b[6n", "", "\x1b[6n"},
        {"ESC Z", "\x1bZ", "\x1b", "\x1bZ"},
        {"ENQ", "a\x05z", "a\x05z", "\x05"},
        {"lone byte 0x9B",
         "\x9b"
         "6n",
         "\x9b"
         "6n",
         "\x9b"},
        {"C1 OSC and string terminator",
         "\x9d"
         "0;t\x9c",
         "\x9d"
         "0;t\x9c",
         "\xc2\x9d"},
        {"NUL bytes", "a\0b\0"s, "a\0b\0"s, "\0"s},
        {"DEL", "\x7f", "\x7f", "\x7f"},
    };
    for (const InjectionCase& c : cases) ExpectHarmless(c);
}

TEST(Injection, TheBellOnlyEndsTheFrame) {
    const RunOutput out = RunTemplate(CrLf({"[HEADER_BEGIN]", "\x1b]0;x\x07 and \x07", "[USER]", "[HEADER_END]"}),
                                      PresentationMode::Terminal);
    ASSERT_FALSE(out.presented.empty());
    EXPECT_EQ(out.presented.find('\a'), out.presented.size() - 1);
}

TEST(Injection, TheProgramNeverReadsStandardInput) {
    // A read of an idle pipe would block until the deadline kills the process.
    for (const ProcessInput input : {ProcessInput::IdlePipe, ProcessInput::Closed}) {
        SCOPED_TRACE(input == ProcessInput::Closed ? "standard input closed" : "standard input an idle pipe");
        const ProcessResult result = RunExecutableWithInput(input);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(FindOutputFault(result.output, PresentationMode::PlainText), "");
        EXPECT_NE(result.output.find("Test Luser          |"), std::string::npos);
    }
}
