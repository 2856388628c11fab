// quorvin-render's file tools as a process: --convert, --callers and --import-art with their
// outputs, exit codes and messages, and the options that belong to one tool only.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "driver/render_options.h"
#include "test_support.h"

namespace {
class FileToolsTest : public ::testing::Test {
protected:
    // quorvin-render in the temporary folder, standard input empty, the two outputs caught.
    ProcessResult Run(const std::vector<std::string>& arguments) const {
        return RunProcess({.program = QUORVIN_RENDER_BINARY, .arguments = arguments, .folder = folder});
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const { return ReadWholeFile(folder / name); }

    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.Path();
};

const std::string Examples = std::string(QUORVIN_SOURCE_DIR) + "/examples/";
}  // namespace

TEST_F(FileToolsTest, ConvertBothWays) {
    Write("typed.txt", "[HEADER_BEGIN]\n╔══╗ @NAME(10)\n[USER]\n[HEADER_END]\n");
    const ProcessResult forward = Run({"--convert", "--output", "board.frm", "typed.txt"});
    EXPECT_EQ(forward.exitStatus, 0);
    EXPECT_EQ(forward.errors, "");
    EXPECT_EQ(Read("board.frm"), "[HEADER_BEGIN]\r\n\xC9\xCD\xCD\xBB @NAME(10)\r\n[USER]\r\n[HEADER_END]\r\n");

    const ProcessResult back = Run({"--convert", "--to", "utf-8", "board.frm"});
    EXPECT_EQ(back.exitStatus, 0);
    EXPECT_EQ(back.output, Read("typed.txt"));

    const ProcessResult showcase = Run({"--convert", "--to=utf-8", Examples + "quorvin.frm"});
    Write("showcase.txt", showcase.output);
    EXPECT_EQ(Run({"--convert", "showcase.txt"}).output, ReadWholeFile(Examples + "quorvin.frm"));
}

TEST_F(FileToolsTest, ConvertRefusesAndWritesNothing) {
    Write("euro.txt", "[HEADER_BEGIN]\nPrice: 5 €\n");
    const ProcessResult fault = Run({"--convert", "--output", "out.frm", "euro.txt"});
    EXPECT_EQ(fault.exitStatus, 65);
    EXPECT_EQ(fault.errors, "quorvin-render: euro.txt:2:10: U+20AC '€' has no code-page-437 character\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.frm"));

    const ProcessResult missing = Run({"--convert", "absent.txt"});
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_EQ(missing.errors, "quorvin-render: cannot read 'absent.txt': No such file or directory\n");
    EXPECT_EQ(missing.output, "");

    Write("same.txt", "x\n");
    EXPECT_EQ(Run({"--convert", "--output", "same.txt", "same.txt"}).exitStatus, 64);
    EXPECT_EQ(Read("same.txt"), "x\n");
}

TEST_F(FileToolsTest, CallersFile) {
    const ProcessResult day = Run({"--at", FixedAt, "--callers", Examples + "callers.json", Examples + "quorvin.frm"});
    EXPECT_EQ(day.exitStatus, 0);
    EXPECT_EQ(day.errors, "");
    EXPECT_NE(day.output.find("║ Lena Fox             23:59 00:04    2 33600     last call of the day       ║"),
              std::string::npos)
        << day.output;
    EXPECT_NE(day.output.find("Callers today  13"), std::string::npos);

    Write("bad.json", R"({"callers": [{}, {}, {"login": "25:61"}]})");
    const ProcessResult bad = Run({"--callers", "bad.json", Examples + "quorvin.frm"});
    EXPECT_EQ(bad.exitStatus, 65);
    EXPECT_EQ(bad.errors, "quorvin-render: bad.json: callers[2].login: 25:61 is not a time of day\n");
    EXPECT_EQ(bad.output, "");

    const ProcessResult missing = Run({"--callers", "none.json", Examples + "quorvin.frm"});
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_EQ(missing.errors, "quorvin-render: cannot read 'none.json': No such file or directory\n");
}

// Options that belong to one tool are refused with any other, in one line and exit 64.
TEST(FileToolOptions, CombinationsThatAreRefused) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view error;
    };
    const Case cases[] = {
        {{"--convert"}, "--convert needs a TEMPLATE"},
        {{"--to", "utf-8", "x.frm"}, "--to needs --convert"},
        {{"--convert", "--to", "latin-1", "x.frm"}, "invalid --to value 'latin-1': use utf-8"},
        {{"--rows", "5"}, "--rows needs --import-art"},
        {{"--import-art", "a.ans", "--rows", "25"}, "invalid --rows value '25': use 1 to 24"},
        {{"--import-art", "a.ans", "--rows", "0"}, "invalid --rows value '0': use 1 to 24"},
        {{"--import-art", "a.ans", "x.frm"}, "--import-art takes no TEMPLATE: 'x.frm'"},
        {{"--import-art", "a.ans", "--convert", "x.frm"}, "--convert and --import-art cannot be combined"},
        {{"--convert", "--format", "html", "x.frm"}, "--convert takes no --at, --format or --callers"},
        {{"--import-art", "a.ans", "--callers", "c.json"}, "--import-art takes no --at, --format or --callers"},
        {{"--callers"}, "option '--callers' needs a value"},
        {{"--convert=yes", "x.frm"}, "option '--convert' takes no value"},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = ParseRenderArguments(c.arguments);
        EXPECT_EQ(parsed.command, RenderCommand::Refuse) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
    const std::vector<std::string_view> importing = {"--rows=12", "--import-art", "a.ans", "--output", "x.frm"};
    const ParsedArguments parsed = ParseRenderArguments(importing);
    EXPECT_EQ(parsed.command, RenderCommand::ImportArt);
    ASSERT_TRUE(parsed.options.artRows);
    EXPECT_EQ(parsed.options.artRows->first, 1);
    EXPECT_EQ(parsed.options.artRows->last, 12);
}

TEST_F(FileToolsTest, ImportArt) {
    Write("logo.ans", "\x1B[1;33;44m @NAME( \x1B[0m\r\n\x1B[0;104mbright\r\n");
    const ProcessResult imported = Run({"--import-art", "logo.ans", "--output", "quorvin.frm"});
    EXPECT_EQ(imported.exitStatus, 0);
    EXPECT_EQ(imported.errors,
              "quorvin-render: logo.ans: row 2 left out: row 2, column 1 has a bright background, which the board "
              "cannot show\n");
    const ProcessResult preview = Run({"--at", FixedAt, "--format", "cells", "quorvin.frm"});
    EXPECT_EQ(preview.exitStatus, 0);
    EXPECT_TRUE(preview.output.starts_with(" @NAME(\n\n")) << preview.output;
    EXPECT_NE(preview.output.find("\n1E 1E 1E 1E 1E 1E 1E 1E 07 "), std::string::npos) << preview.output;

    Write("bright.ans", "\x1B[0;104mbright");
    const ProcessResult nothing = Run({"--import-art", "bright.ans", "--output", "none.frm"});
    EXPECT_EQ(nothing.exitStatus, 65);
    EXPECT_EQ(nothing.errors,
              "quorvin-render: bright.ans: row 1 left out: row 1, column 1 has a bright background, which the board "
              "cannot show\nquorvin-render: bright.ans: nothing could be imported\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "none.frm"));

    const ProcessResult missing = Run({"--import-art", "absent.ans"});
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_EQ(missing.errors, "quorvin-render: cannot read 'absent.ans': No such file or directory\n");

    const ProcessResult over = Run({"--import-art", "logo.ans", "--output", "logo.ans"});
    EXPECT_EQ(over.exitStatus, 64);
    EXPECT_EQ(over.errors, "quorvin-render: refusing to write over the template 'logo.ans'\n");
}
