// The quorvin-render executable: the showcase in every form against the goldens, the exit codes
// it passes through, and the refusals on standard error.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "run/program_run.h"
#include "terminal/ansi_art.h"
#include "terminal/caller_terminal.h"
#include "test_support.h"

namespace {

class RenderExecutableTest : public ::testing::Test {
protected:
    // The program runs in a folder of its own, apart from the input and error files that the tests
    // put one level up.
    void SetUp() override { std::filesystem::create_directory(folder / "work"); }

    // Runs quorvin-render in folder/work with standard output and standard error caught, and
    // standard input from `input` when given.
    ProcessResult Run(const std::vector<std::string>& arguments, const std::optional<std::string>& input = {}) const {
        ProcessRun run{.program = QUORVIN_RENDER_BINARY, .arguments = arguments, .folder = folder / "work"};
        if (input) {
            run.input = ProcessInput::File;
            run.inputFile = folder / "stdin";
            // The stream is a temporary and closes at the end of this statement, so the bytes are
            // in the file before the program starts.
            std::ofstream(run.inputFile, std::ios::binary) << *input;
        }
        return RunProcess(run);
    }

    void WriteTemplate(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / "work" / name, std::ios::binary) << bytes;
    }

    // Must stay declared before folder, which takes its path from it.
    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.Path();
};

const std::string Showcase = std::string(QUORVIN_SOURCE_DIR) + "/examples/quorvin.frm";
// The expected bytes for one form, read from the source tree so that a regenerated golden counts
// without a new build.
std::string Golden(const char* extension) {
    return ReadWholeFile(std::string(QUORVIN_SOURCE_DIR) + "/tests/golden/showcase." + extension);
}
constexpr const char* RegenerateHint =
    "after a deliberate change, run tests/golden/regenerate.sh <build>/quorvin-render";
}  // namespace

TEST_F(RenderExecutableTest, ShowcaseInEveryForm) {
    struct FormCase {
        const char* format;
        const char* extension;
    };
    for (const FormCase& form : {FormCase{"text", "txt"}, {"ansi", "ansi"}, {"html", "html"}, {"cells", "cells"}}) {
        SCOPED_TRACE(form.format);
        const std::string golden = Golden(form.extension);
        ASSERT_FALSE(golden.empty()) << "no golden for " << form.format;
        const ProcessResult result = Run({"--at", FixedAt, "--format", form.format, Showcase});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_TRUE(result.output == golden)
            << "the " << form.format << " form differs from its golden; " << RegenerateHint;

        const ProcessResult toFile =
            Run({std::string("--format=") + form.format, "--output=shown", "--at=" + std::string(FixedAt), Showcase});
        EXPECT_EQ(toFile.exitStatus, 0);
        EXPECT_EQ(toFile.output, "");
        EXPECT_TRUE(ReadWholeFile(folder / "work" / "shown") == golden);
    }
    // Into a pipe without --format the form is text, as quorvin-output writes into a pipe.
    EXPECT_EQ(Run({"--at", FixedAt, Showcase}).output, Golden("txt"));
    // The text form is the in-process preview of the same template at the same clock.
    EXPECT_EQ(Golden("txt"), RunTemplate(ReadWholeFile(Showcase)).presented);
    // The stream is the run's own; the art file holds the run's screen, or the caller's of --terminal,
    // and a page in the caller's palette (PuTTY's light grey).
    const std::string showcase = ReadWholeFile(Showcase);
    RunInput input;
    input.templateBytes = showcase;
    input.clock = FixedClock;
    input.present = false;
    input.keepStream = true;
    const RunOutput run = RunQuorvin(input);
    std::string day = std::string(FixedAt).substr(0, 10);
    std::erase(day, '-');
    const CallerScreen putty = DrawCallerScreen(run.stream, ProfileOf(TerminalKind::Putty));
    EXPECT_TRUE(Run({"--at", FixedAt, "--format", "stream", Showcase}).output == run.stream);
    EXPECT_TRUE(Run({"--at", FixedAt, "--format", "ans", Showcase}).output == PresentAnsiArt(run.screen, day));
    EXPECT_TRUE(Run({"--at", FixedAt, "--terminal", "putty", "--format", "ans", Showcase}).output ==
                PresentAnsiArt(putty.screen, day));
    EXPECT_NE(Run({"--at", FixedAt, "--terminal", "putty", "--format", "html", Showcase}).output.find("#BBBBBB"),
              std::string::npos);
}

TEST_F(RenderExecutableTest, ExitCodeIsTheRunsOwn) {
    const ProcessResult missing = Run({"--at", FixedAt});
    EXPECT_EQ(missing.exitStatus, 2);
    // The screen and the exit status stay the board's; one line on standard error explains them.
    EXPECT_EQ(missing.errors,
              "quorvin.frm: error: cannot read the template: No such file or directory; the board shows \"Runtime "
              "error 002\" and exits with 2 [read]\n");
    EXPECT_NE(missing.output.find("\nRuntime error 002 at "), std::string::npos) << missing.output;

    WriteTemplate("quorvin.frm", CrLf({"[HEADER_BEGIN]", "Today @DAY.@MONTH.@YEAR(4) @HOUR:@MIN", "[USER]", "@NAME(10)",
                                       "[HEADER_END]"}));
    const ProcessResult defaultTemplate = Run({"--at=1980-01-01 00:00", "--format", "cells"});
    EXPECT_EQ(defaultTemplate.exitStatus, 0);
    EXPECT_NE(defaultTemplate.output.find("\nToday 01.01.1980 00:00\nTest Luser\n"), std::string::npos)
        << defaultTemplate.output;

    WriteTemplate("broken.frm", CrLf({"[HEADER_BEGIN]", "$PERCENT(1)", "[USER]", "[HEADER_END]"}));
    const ProcessResult broken = Run({"broken.frm", "--at", FixedAt});
    EXPECT_EQ(broken.exitStatus, 11);
    EXPECT_NE(broken.output.find("Error #11"), std::string::npos) << broken.output;
    EXPECT_EQ(broken.errors.rfind("broken.frm:2:1: error: $PERCENT( gets 1 argument here;", 0), 0u) << broken.errors;
    EXPECT_EQ(broken.errors.find("[percent]\n"), broken.errors.size() - 10) << broken.errors;

    WriteTemplate("nouser.frm", CrLf({"[HEADER_BEGIN]", "no caller section"}));
    const ProcessResult templateError = Run({"--at", FixedAt, "--format", "html", "nouser.frm"});
    EXPECT_EQ(templateError.exitStatus, 0);
    EXPECT_NE(templateError.output.find("<p>Please inform sysop.</p>"), std::string::npos);
    EXPECT_EQ(templateError.errors.rfind("nouser.frm:3: error: [USER] is missing: the board stops with \"Error in "
                                         "quorvin.frm in line 3.\"",
                                         0),
              0u)
        << templateError.errors;
    EXPECT_EQ(std::count(templateError.errors.begin(), templateError.errors.end(), '\n'), 1);
}

// A template saved as DOS saves it, QUORVIN.FRM, where the default name is read: every mode of
// quorvin-render says what to do; quorvin-output's screen and message stay the board's.
TEST_F(RenderExecutableTest, DefaultNameInOtherLettersGetsTheHint) {
    const std::string sound = CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"});
    const std::string hint =
        "; \"QUORVIN.FRM\" is here, but the board opens \"quorvin.frm\" in small letters only: name the file "
        "quorvin.frm";
    // Where the hint ends: the read check's finding (on standard error after a preview, on standard
    // output with --check, the json form's message), or the tool's own line.
    const std::string finding = hint + " [read]\n";
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        bool onOutput;
        std::string ending;
    };
    const Case cases[] = {{{}, 2, false, finding},
                          {{"--format", "html"}, 2, false, finding},
                          {{"quorvin.frm"}, 2, false, finding},
                          {{"--check"}, 66, true, finding},
                          {{"--check", "--format", "json"}, 66, true, "quorvin.frm\"}\n]\n"},
                          {{"--convert", "quorvin.frm"}, 66, false, hint + "\n"}};
    WriteTemplate("QUORVIN.FRM", sound);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        const ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        const std::string& shown = c.onOutput ? result.output : result.errors;
        EXPECT_TRUE(shown.ends_with(c.ending)) << shown;
        EXPECT_NE(shown.find(" is here, but the board opens "), std::string::npos) << shown;
    }
    const ProcessResult board = RunProcess({.program = QUORVIN_BINARY, .folder = folder / "work"});
    EXPECT_EQ(board.exitStatus, 2);
    EXPECT_EQ(board.errors.find("QUORVIN.FRM"), std::string::npos) << board.errors;
    EXPECT_EQ(board.output.find("QUORVIN.FRM"), std::string::npos) << board.output;
    // Another name missing, or the board's name present beside it: no hint.
    EXPECT_EQ(Run({"other.frm"}).errors.find("is here"), std::string::npos);
    WriteTemplate("quorvin.frm", sound);
    EXPECT_EQ(Run({"--check"}).exitStatus, 0);
}

TEST_F(RenderExecutableTest, CheckListsFindingsAndExits) {
    WriteTemplate("typo.frm", CrLf({"[HEADER_BEGIN]", "@NAEM(20)", "[USER]", "[HEADER_END]"}));
    const ProcessResult typo = Run({"--check", "--at", FixedAt, "typo.frm"});
    EXPECT_EQ(typo.exitStatus, 1);
    EXPECT_EQ(typo.output,
              "typo.frm:2:1: warning: \"@NAEM(\" is no macro, so the board prints it as written; did you mean "
              "@NAME(? [macro]\n");
    EXPECT_EQ(typo.errors, "");

    // The showcase's findings are how callers' terminals draw it, as its golden lists them.
    WriteTemplate("quorvin.frm", ReadWholeFile(Showcase));
    const ProcessResult showcase = Run({"--check", "--at", FixedAt, "quorvin.frm"});
    EXPECT_EQ(showcase.exitStatus, 1);
    EXPECT_EQ(showcase.output, Golden("check")) << RegenerateHint;
    const ProcessResult clean = Run({"--check", std::string(QUORVIN_SOURCE_DIR) + "/examples/all-terminals.frm"});
    EXPECT_EQ(clean.exitStatus, 0);
    EXPECT_EQ(clean.output, "");

    // Standard input, named "-" in the diagnostics; a note alone keeps the exit status 0.
    const std::string noted = CrLf({"ONLINE=a", "ONLINE=b", "[HEADER_BEGIN]", "[USER]", "x", "[HEADER_END]"});
    const ProcessResult fromInput = Run({"--check", "-"}, noted);
    EXPECT_EQ(fromInput.exitStatus, 0);
    EXPECT_EQ(fromInput.output.rfind("-:1:1: note: a later ONLINE line (line 2) counts", 0), 0u) << fromInput.output;

    // A template that cannot be read is the read check's finding, in the form of the others.
    const ProcessResult missing = Run({"--check", "absent.frm"});
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_EQ(missing.output,
              "absent.frm: error: cannot read the template: No such file or directory; the board shows \"Runtime "
              "error 002\" and exits with 2 [read]\n");
    EXPECT_EQ(missing.errors, "");

    // Callers given with --callers take the samples' place in the recorded run.
    WriteTemplate("who.frm", CrLf({"[HEADER_BEGIN]", "[USER]", "@WHOTEXT(20)", "[HEADER_END]"}));
    WriteTemplate("day.json", R"json({"callers": [{"name": "Ann Example", "who": "$percent(1)"}]})json");
    EXPECT_EQ(Run({"--check", "who.frm"}).exitStatus, 0);
    const ProcessResult withDay = Run({"--check", "--callers", "day.json", "who.frm"});
    EXPECT_EQ(withDay.exitStatus, 1);
    EXPECT_EQ(withDay.output.rfind("who.frm:3: error: with the callers' values in it, a $PERCENT( in this line", 0), 0u)
        << withDay.output;

    EXPECT_EQ(Run({"--check", "--format", "text"}).exitStatus, 64);
    EXPECT_EQ(Run({"--check", "--watch"}).exitStatus, 64);
    // Standard output is no terminal here.
    const ProcessResult watch = Run({"--watch", Showcase});
    EXPECT_EQ(watch.exitStatus, 64);
    EXPECT_EQ(watch.errors, "quorvin-render: --watch needs a terminal on standard output\n");
}

TEST_F(RenderExecutableTest, RefusalsAndInformation) {
    WriteTemplate("quorvin.frm", CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}));
    const std::string templateBytes = ReadWholeFile(folder / "work" / "quorvin.frm");
    std::filesystem::create_symlink("quorvin.frm", folder / "work" / "alias.frm");
    struct RefusalCase {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string error;
    };
    const std::vector<RefusalCase> cases = {
        {{"--bogus"}, 64, "quorvin-render: unknown option '--bogus' (see --help)\n"},
        {{"--at", "2024-02-30 10:00"},
         64,
         "quorvin-render: invalid --at value '2024-02-30 10:00': there is no such day\n"},
        {{"--format"}, 64, "quorvin-render: option '--format' needs a value\n"},
        {{"--output", "quorvin.frm"}, 64, "quorvin-render: refusing to write over the template 'quorvin.frm'\n"},
        {{"--output=alias.frm", "--format=html"},
         64,
         "quorvin-render: refusing to write over the template 'quorvin.frm'\n"},
        {{"--output", "missing/folder/out.txt"},
         73,
         "quorvin-render: cannot create 'missing/folder/out.txt': No such file or directory\n"},
        {{"--output", "/dev/full"}, 74, "quorvin-render: cannot write '/dev/full': No space left on device\n"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.error);
        const ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.errors, c.error);
        EXPECT_EQ(result.output, "");
    }
    EXPECT_EQ(ReadWholeFile(folder / "work" / "quorvin.frm"), templateBytes);

    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: quorvin-render [OPTIONS] [TEMPLATE|-]\n")) << help.output;
    // Every form of the command line, and the values of --format in both (the options themselves
    // are checked against the completion and the manual page by the completion's test).
    for (const char* form :
         {"\n       quorvin-render --check [", "\n       quorvin-render --explain CHECK\n",
          "\n       quorvin-render --watch [", "\n       quorvin-render --lsp [",
          "\n       quorvin-render --import-art ART", "\n       quorvin-render --convert [",
          "\n       quorvin-render -h|--help | -V|--version\n", "cells", "png", "gcc, full, json,", "sarif or github"})
        EXPECT_NE(help.output.find(form), std::string::npos) << form;
    EXPECT_EQ(help.errors, "");

    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_TRUE(version.output.starts_with("quorvin-render (QuorvinOutput) 1.0\n")) << version.output;
}

// A png picture never goes to a terminal; into a pipe or a file it is a 640x400 PNG.
TEST_F(RenderExecutableTest, PngPictureGoesToFilesOnly) {
    // A pseudo-terminal stands in for a real one. The other side can be opened only after grantpt
    // and unlockpt, and O_NOCTTY keeps it from becoming the controlling terminal of the test.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // ptsname returns a buffer that a later call may overwrite, so the name is copied, and this
    // happens before the fork.
    const std::string pane = ptsname(terminal);
    const std::string errPath = (folder / "stderr").string();
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(pane.c_str(), O_WRONLY | O_NOCTTY);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit leaves without running the test program's own cleanup in the child. The statuses
        // 126 and 127 differ from the expected 64, so a failed setup or start cannot pass for a
        // refusal.
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
        execl(QUORVIN_RENDER_BINARY, QUORVIN_RENDER_BINARY, "--format", "png", "--at", FixedAt, Showcase.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // The test's side of the terminal stays open until the child has ended; closing it earlier
    // would hang up the child's standard output.
    waitpid(child, &status, 0);
    close(terminal);
    // The exit status has a meaning only when the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 64);
    EXPECT_EQ(ReadWholeFile(errPath),
              "quorvin-render: refusing to write a png picture to a terminal: use --output FILE or redirect "
              "standard output\n");

    struct SizeCase {
        std::vector<std::string> geometry;
        uint32_t width, height;
    };
    // The sizes follow from 80 columns and 25 rows of 8 by 16 cells: 640 by 400. A cell width of 9
    // gives 80 x 9 = 720, and the scale multiplies both sides, so 9 with scale 4 gives 2880 by
    // 1600.
    for (const SizeCase& c :
         {SizeCase{{}, 640, 400}, SizeCase{{"--cell-width", "9"}, 720, 400}, SizeCase{{"--scale", "2"}, 1280, 800},
          SizeCase{{"--cell-width=9", "--scale=4"}, 2880, 1600}}) {
        std::vector<std::string> arguments = {"--at", FixedAt, "--format", "png", Showcase};
        // The geometry options come after the template name, so this also shows that options may
        // follow it.
        arguments.insert(arguments.end(), c.geometry.begin(), c.geometry.end());
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        // The width and the height are read from bytes 16 to 23, so fewer than 24 bytes must stop
        // the test before they are touched.
        ASSERT_GE(result.output.size(), 24u);
        EXPECT_TRUE(result.output.starts_with("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"));
        // PNG stores numbers with the highest byte first: 00 00 02 80 is 2 x 256 + 128 = 640. The
        // cast keeps a byte of 0x80 or more from being widened as a negative number.
        auto big = [&](size_t at) {
            uint32_t value = 0;
            for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(result.output[at + i]);
            return value;
        };
        EXPECT_EQ(big(16), c.width);
        EXPECT_EQ(big(20), c.height);
    }
}
