// quorvin-render's file tools as a process: --convert, --callers and --import-art with their
// outputs, exit codes and messages, and the options that belong to one tool only.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "driver/render_options.h"
#include "test_support.h"

namespace {
// Each test gets its own object of this class, and with it a new temporary folder. The program
// runs in that folder, so tests pass bare file names and the messages they expect quote those same
// names.
class FileToolsTest : public ::testing::Test {
protected:
    // quorvin-render in the temporary folder, standard input empty, the two outputs caught.
    ProcessResult Run(const std::vector<std::string>& arguments) const {
        return RunProcess({.program = QUORVIN_RENDER_BINARY, .arguments = arguments, .folder = folder});
    }
    // Binary mode keeps CR LF and code-page-437 bytes as given. The stream is a temporary that
    // closes at the end of the statement, so a process started next reads the whole file.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const { return ReadWholeFile(folder / name); }

    // Must stay declared before folder: members are initialised in the order of declaration, and
    // folder takes its path from this one.
    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.Path();
};

const std::string Examples = std::string(QUORVIN_SOURCE_DIR) + "/examples/";
}  // namespace

// UTF-8 text with LF lines becomes code page 437 with CR LF lines, and the way back restores the
// typed bytes. Macros and section tags pass through unchanged in both directions.
TEST_F(FileToolsTest, ConvertBothWays) {
    Write("typed.txt", "[HEADER_BEGIN]\n╔══╗ @NAME(10)\n[USER]\n[HEADER_END]\n");
    const ProcessResult forward = Run({"--convert", "--output", "board.frm", "typed.txt"});
    EXPECT_EQ(forward.exitStatus, 0);
    EXPECT_EQ(forward.errors, "");
    // Each box character takes three bytes in UTF-8 and one here: ╔══╗ becomes C9 CD CD BB. Each
    // LF has gained a CR.
    EXPECT_EQ(Read("board.frm"), "[HEADER_BEGIN]\r\n\xC9\xCD\xCD\xBB @NAME(10)\r\n[USER]\r\n[HEADER_END]\r\n");

    // Without --output the result goes to standard output, which is compared with the typed file,
    // so the CRs must be gone again.
    const ProcessResult back = Run({"--convert", "--to", "utf-8", "board.frm"});
    EXPECT_EQ(back.exitStatus, 0);
    EXPECT_EQ(back.output, Read("typed.txt"));

    // The example template makes the round trip the other way, from code page 437 through UTF-8
    // and back, and must come out byte for byte. This also covers the joined spelling --to=utf-8.
    const ProcessResult showcase = Run({"--convert", "--to=utf-8", Examples + "quorvin.frm"});
    Write("showcase.txt", showcase.output);
    EXPECT_EQ(Run({"--convert", "showcase.txt"}).output, ReadWholeFile(Examples + "quorvin.frm"));
}

// Three kinds of refusal with their exit codes: 65 for content that cannot be converted, 66 for an
// input that cannot be read, 64 for a command line that is refused.
TEST_F(FileToolsTest, ConvertRefusesAndWritesNothing) {
    Write("euro.txt", "[HEADER_BEGIN]\nPrice: 5 €\n");
    const ProcessResult fault = Run({"--convert", "--output", "out.frm", "euro.txt"});
    EXPECT_EQ(fault.exitStatus, 65);
    EXPECT_EQ(fault.errors, "quorvin-render: euro.txt:2:10: U+20AC '€' has no code-page-437 character\n");
    // The first line converts without trouble, yet not even a partial output file may be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.frm"));

    const ProcessResult missing = Run({"--convert", "absent.txt"});
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_EQ(missing.errors, "quorvin-render: cannot read 'absent.txt': No such file or directory\n");
    EXPECT_EQ(missing.output, "");

    Write("same.txt", "x\n");
    // Opening the output would empty the input when both are one file. The file is read again
    // afterwards to show that the refusal came before any write.
    EXPECT_EQ(Run({"--convert", "--output", "same.txt", "same.txt"}).exitStatus, 64);
    EXPECT_EQ(Read("same.txt"), "x\n");
}

// The day is previewed at the fixed time, so its text does not depend on when the test runs. The
// last caller's login at 23:59 and logout at 00:04 show a call that passes midnight.
TEST_F(FileToolsTest, CallersFile) {
    const ProcessResult day = Run({"--at", FixedAt, "--callers", Examples + "callers.json", Examples + "quorvin.frm"});
    EXPECT_EQ(day.exitStatus, 0);
    EXPECT_EQ(day.errors, "");
    EXPECT_NE(day.output.find("║ Lena Fox             23:59 00:04    2 33600     last call of the day       ║"),
              std::string::npos)
        << day.output;
    // The total in the footer must count the whole callers file, not just the rows drawn.
    EXPECT_NE(day.output.find("Callers today  13"), std::string::npos);

    // The two empty objects are accepted, so the message must name the third entry, which counts
    // as callers[2] from zero.
    Write("bad.json", R"({"callers": [{}, {}, {"login": "25:61"}]})");
    const ProcessResult bad = Run({"--callers", "bad.json", Examples + "quorvin.frm"});
    EXPECT_EQ(bad.exitStatus, 65);
    EXPECT_EQ(bad.errors, "quorvin-render: bad.json: callers[2].login: 25:61 is not a time of day\n");
    // A faulty callers file stops the tool before any of the preview reaches standard output.
    EXPECT_EQ(bad.output, "");

    const ProcessResult missing = Run({"--callers", "none.json", Examples + "quorvin.frm"});
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_EQ(missing.errors, "quorvin-render: cannot read 'none.json': No such file or directory\n");
}

// Options that belong to one tool are refused with any other, in one line and exit 64.
TEST(FileToolOptions, CombinationsThatAreRefused) {
    // The views point at string constants that outlive the table, so no case owns its text.
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view error;
    };
    // The parser is called directly here, so the expected texts lack the "quorvin-render: " that
    // the process puts before them. For --rows the limits are tried from both sides: 25 is one too
    // many, 5-29 spans 29 - 5 + 1 = 25 rows, 9-8 runs backwards and 0 is no row.
    const Case cases[] = {
        {{"--convert"}, "--convert needs a TEMPLATE"},
        {{"--to", "utf-8", "x.frm"}, "--to needs --convert"},
        {{"--convert", "--to", "latin-1", "x.frm"}, "invalid --to value 'latin-1': use utf-8"},
        {{"--rows", "5"}, "--rows needs --import-art"},
        {{"--import-art", "a.ans", "--rows", "25"},
         "invalid --rows value '25': use 1 to 24, or A-B for at most 24 rows from row A"},
        {{"--import-art", "a.ans", "--rows", "0"},
         "invalid --rows value '0': use 1 to 24, or A-B for at most 24 rows from row A"},
        {{"--import-art", "a.ans", "--rows", "5-29"},
         "invalid --rows value '5-29': use 1 to 24, or A-B for at most 24 rows from row A"},
        {{"--import-art", "a.ans", "--rows", "9-8"},
         "invalid --rows value '9-8': use 1 to 24, or A-B for at most 24 rows from row A"},
        {{"--keep-macros"}, "--keep-macros needs --import-art"},
        {{"--import-art", "a.ans", "-q"}, "--quiet needs --import-art --keep-macros"},
        {{"--quiet", "x.frm"}, "--quiet needs --import-art --keep-macros"},
        {{"--import-art", "a.ans", "x.frm"}, "--import-art takes no TEMPLATE: 'x.frm'"},
        {{"--import-art", "a.ans", "--convert", "x.frm"}, "--convert and --import-art cannot be combined"},
        {{"--convert", "--format", "html", "x.frm"}, "--convert takes no --at or --format"},
        {{"--convert", "--callers", "c.json", "x.frm"}, "--convert takes no --callers"},
        {{"--import-art", "a.ans", "--callers", "c.json"}, "--import-art takes --callers only with --keep-macros"},
        {{"--import-art", "a.ans", "--at", FixedAt}, "--import-art takes no --at or --format"},
        {{"--callers"}, "option '--callers' needs a value"},
        {{"--convert=yes", "x.frm"}, "option '--convert' takes no value"},
    };
    // The expected error is added to the first check's message, since the loop would otherwise not
    // tell which case failed.
    for (const Case& c : cases) {
        const ParsedArguments parsed = ParseRenderArguments(c.arguments);
        EXPECT_EQ(parsed.command, RenderCommand::Refuse) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
    // Here --rows comes before the --import-art that it needs, so such dependencies can be judged
    // only once all arguments are read. A single number N means rows 1 to N.
    const std::vector<std::string_view> importing = {"--rows=12", "--import-art", "a.ans", "--output", "x.frm"};
    const ParsedArguments parsed = ParseRenderArguments(importing);
    EXPECT_EQ(parsed.command, RenderCommand::ImportArt);
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE(parsed.options.artRows);
    EXPECT_EQ(parsed.options.artRows->first, 1);
    EXPECT_EQ(parsed.options.artRows->last, 12);
    // The window spans 63 - 40 + 1 = 24 rows, the most allowed. The limit is on the number of
    // rows, so a window may start far below row 24.
    const std::vector<std::string_view> window = {"--import-art", "a.ans", "--rows", "40-63", "--keep-macros"};
    const ParsedArguments windowed = ParseRenderArguments(window);
    ASSERT_TRUE(windowed.options.artRows);
    EXPECT_EQ(windowed.options.artRows->first, 40);
    EXPECT_EQ(windowed.options.artRows->last, 63);
    EXPECT_TRUE(windowed.options.keepMacros);
}

// Import is tested first as plain drawing, then with live macros, with a window of rows, and last
// with art or arguments that must be refused.
TEST_F(FileToolsTest, ImportArt) {
    // The second line has three cells on a bright blue background: a blank, a half block and an x.
    // The first two can be drawn exactly with block glyphs; the letter cannot and falls back to
    // the dark background, hence "2 drawn exactly" and "1 on the dark counterpart".
    Write("logo.ans", "\x1B[1;33;44m @NAME( \x1B[0m\r\n\x1B[0;104m \xDCx\r\n");
    const ProcessResult imported = Run({"--import-art", "logo.ans", "--output", "quorvin.frm"});
    EXPECT_EQ(imported.exitStatus, 0);
    EXPECT_EQ(imported.errors,
              "quorvin-render: logo.ans: 3 cells have a bright background, which the board cannot show: 2 drawn "
              "exactly with block glyphs, 1 on the dark counterpart\n");
    const ProcessResult preview = Run({"--at", FixedAt, "--format", "cells", "quorvin.frm"});
    EXPECT_EQ(preview.exitStatus, 0);
    // Without --keep-macros the text @NAME( is part of the picture, so the preview must show it as
    // drawn and not expand it.
    EXPECT_TRUE(preview.output.starts_with(" @NAME(\n")) << preview.output;
    // 1E is bright yellow on blue. It appears eight times, for the six characters of @NAME( and
    // the blank on either side, although the text above shows no trailing blank; then the default
    // 07 follows.
    EXPECT_NE(preview.output.find("\n1E 1E 1E 1E 1E 1E 1E 1E 07 "), std::string::npos) << preview.output;

    // Live macros: checked with the given callers too; art that breaks their rules writes nothing.
    Write("list.ans", "Callers\r\n@NAME(20) @NODE(3)\r\n\r\n\r\n-- @HOUR:@MIN --");
    // Row 2 is the caller block, the two empty rows below it extend the list area to three
    // callers, and the drawn row 5 ends it.
    const ProcessResult live = Run(
        {"--import-art", "list.ans", "--keep-macros", "--callers", Examples + "callers.json", "--output", "list.frm"});
    EXPECT_EQ(live.exitStatus, 0) << live.errors;
    // Standard error says what was understood, how much of the board's line the caller block takes,
    // then the warnings; -q leaves out what was understood.
    const std::string map =
        "quorvin-render: list.ans: row 2, columns 1 to 10: caller block field @NAME(20), values up to 20 characters\n"
        "quorvin-render: list.ans: row 2, columns 11 to 79: caller block field @NODE(3), values up to 3 characters\n"
        "quorvin-render: list.ans: row 5, columns 4 to 14: footer field @HOUR:@MIN, values up to 5 characters\n"
        "quorvin-render: list.ans: row 2, columns 1 to 79: the caller block, copied for every caller\n"
        "quorvin-render: list.ans: rows 2 to 4: the list area, which holds 3 callers\n";
    // The written form has 248 characters to itself because ONLINE= takes 7 of the line's 255.
    const std::string length =
        "quorvin-render: list.ans: row 2: the caller block's line takes 67 of the board's 255 characters once "
        "filled, 56 of 248 as written beside ONLINE=\n";
    // The name field starts in column 1 and @NODE( in column 11, which leaves 10 columns for a
    // value of up to 20 characters.
    const std::string warning =
        "quorvin-render: list.ans: row 2, column 1: warning: a value here can be 20 characters wide, and the drawn "
        "cell at column 11 cuts it to 10\n";
    EXPECT_EQ(live.errors, map + length + warning);
    // The same import with -q must drop only the first group of messages; the length and the
    // warning stay, and the template is identical.
    const ProcessResult quiet = Run({"--import-art", "list.ans", "--keep-macros", "-q", "--callers",
                                     Examples + "callers.json", "--output", "quiet.frm"});
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.errors, length + warning);
    EXPECT_EQ(ReadWholeFile(folder / "quiet.frm"), ReadWholeFile(folder / "list.frm"));
    // With a window of rows, what was understood is told in the art's own rows, as refusals are.
    Write("below.ans", "Logo\r\nCallers\r\n@NAME(20) @NODE(3)\r\n\r\n\r\n-- @HOUR:@MIN --");
    // Rows 2 to 6 hold the same drawing as list.ans, one row lower, so each row number in the
    // messages is one higher than before.
    const ProcessResult window = Run({"--import-art", "below.ans", "--rows", "2-6", "--keep-macros", "--callers",
                                      Examples + "callers.json", "--output", "below.frm"});
    EXPECT_EQ(window.exitStatus, 0) << window.errors;
    EXPECT_EQ(window.errors,
              "quorvin-render: below.ans: row 3, columns 1 to 10: caller block field @NAME(20), values up to 20 "
              "characters\n"
              "quorvin-render: below.ans: row 3, columns 11 to 79: caller block field @NODE(3), values up to 3 "
              "characters\n"
              "quorvin-render: below.ans: row 6, columns 4 to 14: footer field @HOUR:@MIN, values up to 5 characters\n"
              "quorvin-render: below.ans: row 3, columns 1 to 79: the caller block, copied for every caller\n"
              "quorvin-render: below.ans: rows 3 to 5: the list area, which holds 3 callers\n"
              "quorvin-render: below.ans: row 3: the caller block's line takes 67 of the board's 255 characters once "
              "filled, 56 of 248 as written beside ONLINE=\n"
              "quorvin-render: below.ans: row 3, column 1: warning: a value here can be 20 characters wide, and the "
              "drawn cell at column 11 cuts it to 10\n");
    // The offset shows in the messages only: the window gives the same template as the drawing
    // without the row above it.
    EXPECT_EQ(ReadWholeFile(folder / "below.frm"), ReadWholeFile(folder / "list.frm"));
    // The imported template is run with the callers to show that its columns hold. A name takes 10
    // columns and the node number 3, as in "Bert Night  2". In the footer 09:05 is filled up with
    // six blanks to the 11 columns of its field, so the closing dashes stay in place.
    const ProcessResult shown = Run({"--at", FixedAt, "--callers", Examples + "callers.json", "list.frm"});
    // The names are cut where @NODE( begins; the area holds three of the thirteen callers.
    EXPECT_TRUE(shown.output.starts_with("Callers\nBert Night  2\nC Müller-L  1\nDave        2\n-- 09:05      --\n"))
        << shown.output;
    // The blank row 2 belongs to the first block's list area, so the macros in row 3 form a second
    // block inside it. That is refused, and no file is written.
    Write("twice.ans", "@NAME(20)\r\n\r\n@NODE(3)");
    const ProcessResult twice = Run({"--import-art", "twice.ans", "--keep-macros", "--output", "twice.frm"});
    EXPECT_EQ(twice.exitStatus, 65);
    EXPECT_EQ(twice.errors,
              "quorvin-render: twice.ans: nothing written: row 3, column 1: caller macros in a second block, inside "
              "the list area of rows 1 to 2; the board repeats one block of rows for every caller: join the two "
              "blocks, or end the area with a drawn row\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "twice.frm"));

    const ProcessResult missing = Run({"--import-art", "absent.ans"});
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_EQ(missing.errors, "quorvin-render: cannot read 'absent.ans': No such file or directory\n");

    // The art file counts as the input that --output may not replace, just as with --convert.
    const ProcessResult over = Run({"--import-art", "logo.ans", "--output", "logo.ans"});
    EXPECT_EQ(over.exitStatus, 64);
    EXPECT_EQ(over.errors, "quorvin-render: refusing to write over the template 'logo.ans'\n");
}
