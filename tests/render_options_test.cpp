// The command line of quorvin-render: argument vectors to options or to the one-line refusal, and
// arguments made safe to echo.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "driver/render_options.h"
#include "test_support.h"

namespace {
struct ArgumentCase {
    std::vector<std::string_view> arguments;
    RenderCommand command = RenderCommand::Render;
    std::string templatePath = "quorvin.frm";
    // For this and the two optionals below, an absent value is an expectation too: where RunCase
    // compares options, the parser must have left them unset.
    std::optional<ClockReading> clock = std::nullopt;
    std::optional<RenderFormat> format = std::nullopt;
    std::optional<std::string> outputPath = std::nullopt;
    TerminalKind terminal = TerminalKind::Board;
    std::string error = "";
};

// Labels a case in the failure trace. The brackets keep the bounds of each argument visible:
// {"--at", ""} gives [--at][], so an empty argument can still be seen.
std::string Joined(const std::vector<std::string_view>& arguments) {
    std::string text;
    for (std::string_view argument : arguments) {
        text += '[';
        text += argument;
        text += ']';
    }
    return text;
}

// Parses one row and compares the result. Command and error are compared for each row, the options
// only for the three commands that set runs. A failed EXPECT does not stop the comparison, so
// several wrong fields show up in one run.
void RunCase(const ArgumentCase& c) {
    SCOPED_TRACE(Joined(c.arguments));
    const ParsedArguments parsed = ParseRenderArguments(c.arguments);
    EXPECT_EQ(parsed.command, c.command);
    EXPECT_EQ(parsed.error, c.error);
    const bool runs =
        c.command == RenderCommand::Render || c.command == RenderCommand::Check || c.command == RenderCommand::Watch;
    if (!runs) return;
    EXPECT_EQ(parsed.options.templatePath, c.templatePath);
    EXPECT_EQ(parsed.options.terminal, c.terminal);
    EXPECT_EQ(parsed.options.format, c.format);
    EXPECT_EQ(parsed.options.outputPath, c.outputPath);
    // ASSERT and not EXPECT: it leaves RunCase when only one side has a clock, so the parsed clock
    // is not dereferenced while empty. When both are empty, the next line returns.
    ASSERT_EQ(parsed.options.clock.has_value(), c.clock.has_value());
    if (!c.clock) return;
    const ClockReading& got = *parsed.options.clock;
    const ClockReading& want = *c.clock;
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.month, want.month);
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.hour, want.hour);
    EXPECT_EQ(got.minute, want.minute);
}

// --check alone takes several templates, its own forms, the checks to leave out and the fix modes.
TEST(RenderOptions, CheckArguments) {
    // The first template becomes templatePath, and the others go to moreTemplates in command line
    // order. The two --ignore options add up: "macro,layout" is split at the comma and "escape" is
    // put behind it, where a second --format would replace the first.
    const std::vector<std::string_view> arguments = {
        "--check", "a.frm", "--format=sarif", "b.frm", "--ignore", "macro,layout", "--fix", "c.frm", "--ignore=escape"};
    const ParsedArguments parsed = ParseRenderArguments(arguments);
    ASSERT_EQ(parsed.command, RenderCommand::Check) << parsed.error;
    EXPECT_EQ(parsed.options.templatePath, "a.frm");
    EXPECT_EQ(parsed.options.moreTemplates, (std::vector<std::string>{"b.frm", "c.frm"}));
    EXPECT_EQ(parsed.options.checkForm, "sarif");
    // Under --check the value of --format lands in checkForm as text, and the render format stays
    // unset.
    EXPECT_FALSE(parsed.options.format);
    EXPECT_EQ(parsed.options.ignoredChecks, (std::vector<std::string>{"macro", "layout", "escape"}));
    EXPECT_TRUE(parsed.options.fix);
    EXPECT_FALSE(parsed.options.diff);
}

// Row for a line that must be refused with exactly this message. The other fields keep their
// defaults, which RunCase does not read for Refuse.
ArgumentCase Refused(std::vector<std::string_view> arguments, std::string error) {
    return {.arguments = std::move(arguments), .command = RenderCommand::Refuse, .error = std::move(error)};
}

ArgumentCase At(std::string_view value, ClockReading clock) { return {.arguments = {"--at", value}, .clock = clock}; }

// The value goes into the expected message as it stands, so this fits only values that are echoed
// unchanged, not ones with control characters.
ArgumentCase BadAt(std::string_view value, const std::string& why) {
    return Refused({"--at", value}, "invalid --at value '" + std::string(value) + "': " + why);
}
}  // namespace

// A value may be the next argument, follow '=' after a long name, or be joined to a short one, as
// in -oout.txt. A repeated option keeps its last value: ansi, then text, gives text. After "--"
// even --help is a template name, and --output takes -x as its value although it begins with a
// dash.
TEST(RenderOptions, Arguments) {
    // Several rows pin when a rule applies. Arguments after --help are not judged, so "t.frm
    // --help --bogus" shows the help, while "--bogus --help" is refused. Rules between options
    // look at the whole line: "--format html --check" is measured against the forms of --check
    // although that comes last. Messages are compared in full, so a new format or terminal kind
    // changes the lists here.
    const std::vector<ArgumentCase> cases = {
        {.arguments = {}},
        {.arguments = {"other.frm"}, .templatePath = "other.frm"},
        {.arguments = {"--at", FixedAt, "--format", "cells", "--output", "out.txt", "t.frm"},
         .templatePath = "t.frm",
         .clock = FixedClock,
         .format = RenderFormat::Cells,
         .outputPath = "out.txt"},
        {.arguments = {"t.frm", "--at=1999-12-31 23:59", "--format=html", "--output=page.html"},
         .templatePath = "t.frm",
         .clock = ClockReading{1999, 12, 31, 23, 59},
         .format = RenderFormat::Html,
         .outputPath = "page.html"},
        {.arguments = {"--format", "text"}, .format = RenderFormat::Text},
        {.arguments = {"--format", "ansi", "--format", "text"}, .format = RenderFormat::Text},
        {.arguments = {"--output", "-x", "--", "--help"}, .templatePath = "--help", .outputPath = "-x"},
        {.arguments = {"-"}, .templatePath = "-"},
        {.arguments = {"--output", "a=b"}, .outputPath = "a=b"},

        {.arguments = {"--check"}, .command = RenderCommand::Check},
        {.arguments = {"new.frm", "--check", "--at", FixedAt, "--check"},
         .command = RenderCommand::Check,
         .templatePath = "new.frm",
         .clock = FixedClock},
        {.arguments = {"--watch", "-"}, .command = RenderCommand::Watch, .templatePath = "-"},
        Refused({"--check", "--watch"}, "options '--check' and '--watch' exclude each other"),
        Refused({"--check=yes"}, "option '--check' takes no value"),
        Refused({"--watch", "--output", "x"}, "option '--output' cannot be used with '--watch'"),
        Refused({"--format", "html", "--check"},
                "invalid --format value 'html' with '--check': use gcc, full, json, sarif or github"),
        Refused({"--watch", "--format", "json"}, "option '--format' cannot be used with '--watch'"),
        Refused({"--format", "json"}, "invalid --format value 'json': use text, ansi, html, cells, png, stream or ans"),
        Refused({"--fix"}, "option '--fix' needs '--check'"),
        {.arguments = {"--watch", "--terminal", "xterm"},
         .command = RenderCommand::Watch,
         .terminal = TerminalKind::Xterm},
        Refused({"--check", "--terminal=putty"}, "option '--terminal' is for the previews and --watch only"),
        Refused({"--terminal", "dos"},
                "invalid --terminal value 'dos': use board, syncterm, syncterm-25, putty, xterm, vte or ftelnet"),
        Refused({"--ignore", "macro", "t.frm"}, "option '--ignore' needs '--check'"),
        Refused({"--check", "--fix", "--diff"}, "options '--fix' and '--diff' exclude each other"),
        Refused({"--explain", "macro", "t.frm"}, "option '--explain' takes no other command or TEMPLATE"),
        {.arguments = {"--explain", "macro"}, .command = RenderCommand::Explain},
        {.arguments = {"--lsp", "--at", FixedAt}, .command = RenderCommand::Lsp, .clock = FixedClock},
        Refused({"--lsp", "--check"}, "option '--lsp' excludes '--check' and '--watch'"),
        Refused({"--watch", "--lsp"}, "option '--lsp' excludes '--check' and '--watch'"),
        Refused({"--lsp", "t.frm"}, "--lsp takes no TEMPLATE: the editor sends the templates it opens"),
        Refused({"--lsp", "--output", "x"}, "option '--output' cannot be used with '--lsp'"),
        Refused({"--lsp", "--convert", "t.frm"}, "--lsp takes no TEMPLATE: the editor sends the templates it opens"),
        Refused({"--lsp", "--import-art", "a.ans"}, "'--lsp' and '--import-art' exclude each other"),
        Refused({"--lsp", "--fix"}, "option '--fix' needs '--check'"),

        {.arguments = {"--help"}, .command = RenderCommand::ShowHelp},
        {.arguments = {"--version"}, .command = RenderCommand::ShowVersion},
        {.arguments = {"t.frm", "--help", "--bogus"}, .command = RenderCommand::ShowHelp},
        Refused({"--bogus", "--help"}, "unknown option '--bogus' (see --help)"),
        {.arguments = {"-h"}, .command = RenderCommand::ShowHelp},
        {.arguments = {"-V"}, .command = RenderCommand::ShowVersion},
        {.arguments = {"-o", "out.txt", "-f", "html"}, .format = RenderFormat::Html, .outputPath = "out.txt"},
        {.arguments = {"-oout.txt", "-fcells", "--", "-"},
         .templatePath = "-",
         .format = RenderFormat::Cells,
         .outputPath = "out.txt"},
        {.arguments = {"--", "-o"}, .templatePath = "-o"},
        Refused({"-x"}, "unknown option '-x' (see --help)"),
        Refused({"-hV"}, "option '-h' takes no value"),
        Refused({"-o"}, "option '-o' needs a value"),
        Refused({"-a", "2024-01-01 00:00"}, "unknown option '-a' (see --help)"),
        Refused({"--format"}, "option '--format' needs a value"),
        Refused({"--at"}, "option '--at' needs a value"),
        Refused({"--help=yes"}, "option '--help' takes no value"),
        Refused({"--format=pdf"}, "invalid --format value 'pdf': use text, ansi, html, cells, png, stream or ans"),
        Refused({"--format", "HTML"}, "invalid --format value 'HTML': use text, ansi, html, cells, png, stream or ans"),
        Refused({"--output="}, "option '--output' needs a file name"),
        Refused({"a.frm", "b.frm"}, "more than one template: 'a.frm' and 'b.frm'"),
        Refused({""}, "the template name is empty"),
        Refused({"--form=text"}, "unknown option '--form' (see --help)"),
        Refused({"--\x1b[2J"}, "unknown option '--?[2J' (see --help)"),
    };
    for (const ArgumentCase& c : cases) RunCase(c);
}

// Both ends of the year range are tested: 1979 and 2108 fail, 1980 and 2107 pass. 1900-02-29 is
// wrong in its year and in its day, and the year is what must be reported. Leap days follow the
// Gregorian rule: 2000 divides by 400 and has one, 2100 divides by 100 but not by 400 and has
// none.
TEST(RenderOptions, ClockTexts) {
    // A text of the wrong shape gets one common message: 9:05 lacks a digit, and +3 has the width
    // of a month but is not two digits. Day 00 is reported as a day that does not exist, month 00
    // as a month out of range.
    const std::vector<ArgumentCase> cases = {
        At("1980-01-01 00:00", {1980, 1, 1, 0, 0}),
        At("2107-12-31 23:59", {2107, 12, 31, 23, 59}),
        At("2024-02-29 12:30", {2024, 2, 29, 12, 30}),
        At("2000-02-29 00:00", {2000, 2, 29, 0, 0}),
        BadAt("1979-12-31 23:59", "the year must be 1980 to 2107"),
        BadAt("2108-01-01 00:00", "the year must be 1980 to 2107"),
        BadAt("2023-02-29 10:00", "there is no such day"),
        BadAt("1900-02-29 10:00", "the year must be 1980 to 2107"),
        BadAt("2100-02-29 10:00", "there is no such day"),
        BadAt("2024-04-31 10:00", "there is no such day"),
        BadAt("2024-01-00 10:00", "there is no such day"),
        BadAt("2024-00-10 10:00", "the month must be 01 to 12"),
        BadAt("2024-13-10 10:00", "the month must be 01 to 12"),
        BadAt("2024-03-21 24:00", "the hour must be 00 to 23"),
        BadAt("2024-03-21 09:60", "the minute must be 00 to 59"),
        BadAt("2024-03-21 9:05", "expected \"YYYY-MM-DD HH:MM\""),
        BadAt("2024-03-21T09:05", "expected \"YYYY-MM-DD HH:MM\""),
        BadAt("2024-03-21 09:05:00", "expected \"YYYY-MM-DD HH:MM\""),
        BadAt("2024-+3-21 09:05", "expected \"YYYY-MM-DD HH:MM\""),
        BadAt("", "expected \"YYYY-MM-DD HH:MM\""),
    };
    for (const ArgumentCase& c : cases) RunCase(c);
}

// A valid UTF-8 character is judged as a whole, so the two bytes of U+009B give one mark. Bytes
// that form no valid character give one mark each: the surrogate ED A0 80 gives three, and F4 90
// 80 80, which lies above U+10FFFF, gives four.
TEST(RenderOptions, EchoedArgumentsCarryNoControls) {
    // Some literals are split after an escape because \x takes in every hex digit that follows: in
    // "\x9b2J" the 2 would become part of the escape.
    const struct {
        std::string_view text;
        std::string shown;  // '#' for each '?' shown: a run of '?' before a quote would read as a trigraph
    } cases[] = {
        {"plain.frm", "'plain.frm'"},
        {"caf\xc3\xa9 \xe2\x95\x94\xf0\x9f\x98\x80", "'caf\xc3\xa9 \xe2\x95\x94\xf0\x9f\x98\x80'"},  // UTF-8 stays
        {"\x1b[2J\a\r\n\x7f", "'#[2J####'"},                                                         // C0 and DEL
        {"\xc2\x9b"
         "2J",
         "'#2J'"},                                     // U+009B, the UTF-8 CSI
        {"\xc2\x80\xc2\x9f\xc2\xa0", "'##\xc2\xa0'"},  // C1's edges; U+00A0 stays
        {"\x9b"
         "2J \x85",
         "'#2J #'"},                                                                   // raw C1 bytes
        {"\xc0\xaf \xe0\x80\x80 \xed\xa0\x80 \xf4\x90\x80\x80", "'## ### ### ####'"},  // overlong, surrogate, too big
        {"\xe2\x95", "'##'"},                                                          // cut short
        {"\xff\xfe", "'##'"},
    };
    // A copy, since the cases are const and the next line rewrites shown. No input text contains
    // '#', so each one in shown stands for a mark.
    for (auto c : cases) {
        std::replace(c.shown.begin(), c.shown.end(), '#', '?');
        EXPECT_EQ(QuotedArgument(c.text), c.shown) << c.shown;
    }
    // The parser's own messages must use the same replacement: the four bytes C2 9B 32 4A are
    // reported as '?2J'.
    const ParsedArguments parsed = ParseRenderArguments(std::vector<std::string_view>{"--format",
                                                                                      "\xc2\x9b"
                                                                                      "2J"});
    EXPECT_EQ(parsed.error, "invalid --format value '?2J': use text, ansi, html, cells, png, stream or ans");
}

// Cell width, scale and font need png or html, and this is judged once the whole line is read:
// "--cell-width 9 --format=png" is accepted although the width comes first, while "--scale 2"
// alone is refused.
TEST(RenderOptions, PictureOptions) {
    // The picture lists cell width, scale and font in that order. {8, 1} leaves the font at the
    // default of PictureOptions, and a row with an error leaves the picture empty because the loop
    // does not read it.
    struct PictureCase {
        std::vector<std::string_view> arguments;
        PictureOptions picture;
        std::string error = "";
    };
    // A bad number is refused, not clamped or read in part: 0 and 5 lie just outside 1 to 4, and
    // 2x is not taken as 2. Font names are case sensitive, so VGA fails where vga passes.
    const std::vector<PictureCase> cases = {
        {{"--format", "png"}, {8, 1}},
        {{"--cell-width", "9", "--format=png"}, {9, 1}},
        {{"--format", "html", "--scale=4", "--cell-width=8"}, {8, 4}},
        {{"--scale", "1", "--format", "png", "--scale", "3"}, {8, 3}},
        {{"--format", "png", "--cell-width", "10"}, {}, "invalid --cell-width value '10': use 8 or 9"},
        {{"--format", "png", "--scale", "0"}, {}, "invalid --scale value '0': use 1 to 4"},
        {{"--format", "png", "--scale", "5"}, {}, "invalid --scale value '5': use 1 to 4"},
        {{"--format", "png", "--scale", "2x"}, {}, "invalid --scale value '2x': use 1 to 4"},
        {{"--format", "png", "--scale="}, {}, "invalid --scale value '': use 1 to 4"},
        {{"--scale", "2"}, {}, "option '--scale' needs --format png or --format html"},
        {{"--cell-width", "9", "--format", "ansi"}, {}, "option '--cell-width' needs --format png or --format html"},
        {{"--format", "gif"}, {}, "invalid --format value 'gif': use text, ansi, html, cells, png, stream or ans"},
        {{"--format", "png", "--font", "unifont"}, {8, 1, GlyphFont::Unifont}},
        {{"--font=unifont", "--format=html", "--font", "vga"}, {8, 1, GlyphFont::Vga}},
        {{"--format", "png", "--font", "VGA"}, {}, "invalid --font value 'VGA': use vga or unifont"},
        {{"--font", "vga"}, {}, "option '--font' needs --format png or --format html"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const ParsedArguments parsed = ParseRenderArguments(c.arguments);
        EXPECT_EQ(parsed.error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(parsed.options.picture.cellWidth, c.picture.cellWidth);
        EXPECT_EQ(parsed.options.picture.scale, c.picture.scale);
        EXPECT_EQ(parsed.options.picture.font, c.picture.font);
    }
    // An empty result means the format is accepted. With true as the second argument HTML still
    // passes and PNG does not; the last check asks for some message without fixing its words.
    EXPECT_EQ(CheckFormatTarget(RenderFormat::Png, false), "");
    EXPECT_EQ(CheckFormatTarget(RenderFormat::Html, true), "");
    EXPECT_NE(CheckFormatTarget(RenderFormat::Png, true), "");
}

// Without --format the terminal decides; an explicit ansi takes the terminal's colours even under
// NO_COLOR, and 24-bit colour off a terminal; every other form runs in plain text.
TEST(RenderOptions, FormAndPresentationForTheTerminal) {
    // FormCase keeps a reference to these three objects, so they must outlive the cases array.
    const TerminalPresentation pipe{};
    const TerminalPresentation sixteen{true, PresentationMode::Terminal16, PresentationMode::Terminal16, ""};
    // The two modes differ here. The first applies when no --format is given and the second when
    // ansi is asked for, so one terminal gives plain text by default and 16 colours on request.
    const TerminalPresentation noColour{true, PresentationMode::PlainText, PresentationMode::Terminal16, ""};
    struct FormCase {
        std::optional<RenderFormat> chosen;
        const TerminalPresentation& terminal;
        RenderFormat format;
        PresentationMode mode;
    };
    // Without a chosen format the form follows the mode: Terminal16 leads to Ansi and PlainText to
    // Text, even for noColour, which is a terminal.
    const FormCase cases[] = {
        {std::nullopt, pipe, RenderFormat::Text, PresentationMode::PlainText},
        {std::nullopt, sixteen, RenderFormat::Ansi, PresentationMode::Terminal16},
        {std::nullopt, noColour, RenderFormat::Text, PresentationMode::PlainText},
        {RenderFormat::Ansi, pipe, RenderFormat::Ansi, PresentationMode::Terminal},
        {RenderFormat::Ansi, sixteen, RenderFormat::Ansi, PresentationMode::Terminal16},
        {RenderFormat::Ansi, noColour, RenderFormat::Ansi, PresentationMode::Terminal16},
        {RenderFormat::Text, sixteen, RenderFormat::Text, PresentationMode::PlainText},
        {RenderFormat::Cells, sixteen, RenderFormat::Cells, PresentationMode::PlainText},
        {RenderFormat::Png, pipe, RenderFormat::Png, PresentationMode::PlainText},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(FormatFor(c.chosen, c.terminal), c.format);
        EXPECT_EQ(PresentationFor(c.chosen, c.terminal), c.mode);
    }
}
