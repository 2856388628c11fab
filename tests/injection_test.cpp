#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "output_checker.h"
#include "test_support.h"

namespace {
using namespace std::string_literals;

struct InjectionCase {
    const char* name;
    std::string payload;      // one header line of the template
    std::string shownRow;     // the screen bytes of that line afterwards
    std::string neverSent;    // bytes that must not occur in either presentation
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

// Starts the executable in a folder holding a template, standard output to a file and standard
// input a pipe that is never written (or closed), and waits for its end.
struct ChildResult {
    bool ended;
    int exitCode;
    std::string output;
};

ChildResult RunExecutableWithIdleInput(bool closeInput) {
    namespace fs = std::filesystem;
    const TemporaryFolder temporary;
    const fs::path& folder = temporary.Path();
    std::ofstream(folder / "quorvin.frm", std::ios::binary) << CrLf({"[HEADER_BEGIN]", "Hi there", "[USER]", "@NAME(20)|", "[HEADER_END]"});
    const fs::path outputFile = folder / "output.txt";

    int input[2];
    if (pipe(input) != 0) return {false, -1, {}};
    const pid_t child = fork();
    if (child == 0) {
        if (closeInput) close(input[0]);
        else dup2(input[0], STDIN_FILENO);
        if (closeInput) close(STDIN_FILENO);
        close(input[1]);
        const std::string out = outputFile.string();
        if (!freopen(out.c_str(), "w", stdout) || chdir(folder.c_str()) != 0) _exit(127);
        execl(QUORVIN_BINARY, QUORVIN_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    // The write end stays open: a read of standard input would block until the deadline.
    ChildResult result{false, -1, {}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            result.ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!result.ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(input[1]);
    if (result.ended && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream in(outputFile, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}
}  // namespace

TEST(Injection, ControlSequencesInATemplateShowAsGlyphs) {
    const InjectionCase cases[] = {
        // An ESC not followed by "[" shows as its glyph and drops the next byte; the BEL rings.
        {"OSC title", "\x1b]0;x\x07", "\x1b" "0;x", "\x1b]"},
        {"OSC clipboard", "\x1b]52;c;SGVsbG8=\x07", "\x1b" "52;c;SGVsbG8=", "\x1b]52"},
        {"DCS", "\x1bP1$qm\x1b\\", "\x1b" "1$qm\x1b", "\x1bP"},
        // "n" ends no sequence: the request is collected and never shown nor sent.
        {"cursor position report request", "\x1b[6n", "", "\x1b[6n"},
        {"ESC Z", "\x1bZ", "\x1b", "\x1bZ"},
        {"ENQ", "a\x05z", "a\x05z", "\x05"},
        {"lone byte 0x9B", "\x9b" "6n", "\x9b" "6n", "\x9b"},
        {"C1 OSC and string terminator", "\x9d" "0;t\x9c", "\x9d" "0;t\x9c", "\xc2\x9d"},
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
    for (const bool closeInput : {false, true}) {
        SCOPED_TRACE(closeInput ? "standard input closed" : "standard input an idle pipe");
        const ChildResult result = RunExecutableWithIdleInput(closeInput);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(FindOutputFault(result.output, PresentationMode::PlainText), "");
        EXPECT_NE(result.output.find("Test Luser          |"), std::string::npos);
    }
}
