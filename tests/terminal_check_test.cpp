// The terminals family of --check: one finding per cause, at its line, naming the terminals whose
// screen differs and the first cell that does; none for a template written to avoid them; the
// examples' findings (the showcase's against its golden); --ignore and accept lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/template_check.h"
#include "test_support.h"

namespace {
namespace fs = std::filesystem;

// The findings of the terminals family only, one line each as --check prints them for "t.frm".
std::string TerminalFindings(std::string_view bytes) {
    std::string text;
    for (const Diagnostic& diagnostic : CheckTemplate(bytes, FixedClock))
        if (diagnostic.check == CheckId::Terminals) text += FormatDiagnostic("t.frm", diagnostic) + "\n";
    return text;
}

// What one finding must say: where, how severe, its cause's words, the terminals it names and the
// first cell that differs.
struct Expected {
    std::string_view place;  // "t.frm:LINE[:COLUMN]: SEVERITY: "
    std::string_view says;
    std::string_view on;    // "on ... " as the message names them
    std::string_view cell;  // "row R, column C"
};

const std::string Esc = "\x1b";
std::string Header(std::string_view lines) {
    return "[HEADER_BEGIN]\r\n" + std::string(lines) + "[USER]\r\n[HEADER_END]\r\n";
}
constexpr std::string_view VtTerminals = "on PuTTY, xterm and VTE ";
constexpr std::string_view Every = "on SyncTERM, SyncTERM without its status line, PuTTY, xterm, VTE and fTelnet ";

void ExpectFindings(std::string_view bytes, const std::vector<Expected>& expected) {
    const std::string found = TerminalFindings(bytes);
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = found.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(found.substr(from, end - from));
    ASSERT_EQ(lines.size(), expected.size()) << found;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(expected[i].place, 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(expected[i].says), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(expected[i].on), std::string::npos) << lines[i];
        if (!expected[i].cell.empty()) {
            EXPECT_NE(lines[i].find("(first cell that differs: " + std::string(expected[i].cell) + ")"),
                      std::string::npos)
                << lines[i];
        }
    }
}
}  // namespace

TEST(TerminalCheck, EachCauseOnceAtItsLine) {
    const std::string full(80, '=');
    std::string rows;
    for (int row = 0; row < 20; ++row) rows += "row\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"column 80 filled, then the line end",
         Header(full + "\r\nnext\r\n"),
         {{"t.frm:2: warning: ", "this line fills column 80, then ends", VtTerminals, "row 6, column 1"}}},
        {"row 25 by the cursor",
         Header(Esc + "[25;1Hbottom\r\n"),
         {{"t.frm:2: warning: ", "this line reaches row 25",
           "on SyncTERM, PuTTY, xterm and VTE (80x24) the whole screen scrolls", "row 23, column 1"}}},
        {"row 25 by line ends",
         Header(rows + "last\r\n"),
         {{"t.frm:21: warning: ", "this line reaches row 25", "on SyncTERM, PuTTY, xterm and VTE ",
           "row 1, column 1"}}},
        {"restore after a colour change",
         Header(Esc + "[31mred" + Esc + "[s" + Esc + "[0m" + Esc + "[10;1Hx" + Esc + "[uy\r\n"),
         {{"t.frm:2:24: warning: ", "\"ESC[u\" after the colours changed", VtTerminals, "row 5, column 4"}}},
        {"restore without a save",
         Header("ab" + Esc + "[ux\r\n"),
         {{"t.frm:2:3: warning: ", "goes home when nothing was saved", "on PuTTY, xterm, VTE and fTelnet ",
           "row 1, column 1"}}},
        {"ESC[2J does not home",
         Header(Esc + "[2Jtext\r\n"),
         {{"t.frm:2:1: warning: ", "\"ESC[2J\" without ESC[H", VtTerminals, "row 1, column 1"}}},
        {"blink",
         Header(Esc + "[5;33mblink" + Esc + "[0m\r\n"),
         {{"t.frm:2:1: warning: ", "blinking text (\"ESC[5;33m\")", "on PuTTY blink shows as a bright background",
           "row 5, column 1"}}},
        {"bold, once for the template",
         Header(Esc + "[1;33mbold" + Esc + "[0m\r\nplain\r\n" + Esc + "[1;32mmore\r\n"),
         {{"t.frm:2:1: warning: ", "bold in \"ESC[1;33m\" for a bright colour", "on VTE bold is a heavier font",
           "row 5, column 1"}}},
        {"form feed",
         Header("\x0c"
                "after\r\n"),
         {{"t.frm:2:1: warning: ", "byte 0x0C clears the screen on the board", "on xterm and VTE it moves down a line",
           "row 1, column 1"}}},
        {"tab",
         Header("\tx\r\n"),
         {{"t.frm:2:1: warning: ", "a TAB", "on SyncTERM, SyncTERM without its status line, PuTTY, xterm and VTE ",
           "row 5, column 8"}}},
        {"backspace at column 1",
         Header("\x08x\r\n"),
         {{"t.frm:2:1: warning: ", "a backspace (0x08)", "on PuTTY it moves otherwise", "row 4, column 80"}}},
        {"delete",
         Header("a\x7f"
                "b\r\n"),
         {{"t.frm:2:2: warning: ", "byte 0x7F, a control byte the board shows as a glyph", VtTerminals,
           "row 5, column 1"}}},
        {"glyphs of 0x01-0x1F",
         Header("a\x01\x1f"
                "b\r\n"),
         {{"t.frm:2:2: warning: ", "byte 0x01, a control byte", VtTerminals, "row 5, column 2"}}},
        {"a move past the edge",
         Header(Esc + "[10;10H" + Esc + "[20Aup\r\n"),
         {{"t.frm:2:9: warning: ", "\"ESC[20A\" goes past the screen's edge", Every, "row 1, column 10"}}},
        {"colour and clearing in one J, as the showcase",
         Header(Esc + "[44;2Jx\r\n"),
         {{"t.frm:2:1: warning: ", "the board reads \"ESC[44;2J\" as colours, 2 as the clearing", Every,
           "row 1, column 1"}}},
        {"graphics code 2",
         Header(Esc + "[2mx\r\n"),
         {{"t.frm:2:1: warning: ", "\"ESC[2m\" clears the screen on the board", Every, "row 1, column 1"}}},
        {"a graphics number the board ignores",
         Header(Esc + "[7mx\r\n"),
         {{"t.frm:2:1: warning: ", "the colours of \"ESC[7m\"", Every, "row 5, column 1"}}},
        {"causes on two lines, each at its own",
         Header(Esc + "[2J\r\n" + Esc + "[H" + full + "\r\nnext\r\n"),
         {{"t.frm:3: warning: ", "fills column 80", VtTerminals, "row 2, column 1"}}},
        {"bytes 0x80-0xFF: a note",
         Header("\xc9\xcd\xbb\r\n"),
         {{"t.frm:2:1: note: ", "an untouched UTF-8 terminal shows them as other characters", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFindings(c.bytes, c.expected);
    }
}

// Written for every terminal: the colour and the clearing apart and homed, rows of 79 columns,
// 24 rows, the colour set again after ESC[u, plain bytes only.
TEST(TerminalCheck, ATemplateWrittenToAvoidThemGetsNone) {
    const std::string avoided = ReadWholeFile(fs::path(QUORVIN_SOURCE_DIR) / "examples" / "all-terminals.frm");
    ASSERT_FALSE(avoided.empty());
    EXPECT_EQ(TerminalFindings(avoided), "");
    EXPECT_EQ(TerminalFindings(Header("plain text\r\n")), "");
}

// The showcase's findings are its golden (tests/golden/showcase.check, as --check prints them);
// the other examples' are named here, so that a change of any of them shows.
TEST(TerminalCheck, TheExamplesFindings) {
    const fs::path examples = fs::path(QUORVIN_SOURCE_DIR) / "examples";
    std::string showcase;
    for (const Diagnostic& diagnostic : CheckTemplate(ReadWholeFile(examples / "quorvin.frm"), FixedClock))
        showcase += FormatDiagnostic("quorvin.frm", diagnostic) + "\n";
    EXPECT_EQ(showcase, ReadWholeFile(fs::path(QUORVIN_SOURCE_DIR) / "tests" / "golden" / "showcase.check"))
        << "after a deliberate change, run tests/golden/regenerate.sh <build>/quorvin-render";
    struct Example {
        const char* name;
        std::vector<std::string_view> places;  // each finding's "t.frm:LINE:COLUMN: SEVERITY"
    };
    const Example others[] = {
        {"bar-graphs", {"t.frm:3:1: warning", "t.frm:8: note"}},  // the bars' glyphs come from $PERCENT(
        {"colours-and-boxes",
         {"t.frm:4:1: warning", "t.frm:6:2: warning", "t.frm:7:29: warning", "t.frm:9:8: note",
          "t.frm:17:13: warning"}},
        {"recent-callers", {"t.frm:3:8: warning", "t.frm:5:17: note", "t.frm:6:2: warning", "t.frm:20:1: warning"}},
        {"sections", {"t.frm:5:1: warning"}},
        {"template-error", {}},
        {"width-rules", {"t.frm:3:1: warning"}},
        {"all-terminals", {}},
    };
    for (const Example& example : others) {
        SCOPED_TRACE(example.name);
        const std::string found = TerminalFindings(ReadWholeFile(examples / (std::string(example.name) + ".frm")));
        std::vector<std::string_view> places;
        for (size_t from = 0, end; (end = found.find('\n', from)) != std::string::npos; from = end + 1) {
            const std::string_view line = std::string_view(found).substr(from, end - from);
            places.push_back(line.substr(0, line.find(": ", line.find(": ") + 2)));
        }
        EXPECT_EQ(places, example.places) << found;
    }
}

// The family is one of the catalogue's: --ignore and an accept line silence it as any other.
TEST(TerminalCheck, IgnoredAndAcceptedAsEveryCheck) {
    const std::string bytes = Header(Esc + "[2Jtext\r\n");
    CheckInput input;
    input.clock = FixedClock;
    input.ignored.set(static_cast<size_t>(CheckId::Terminals));
    EXPECT_TRUE(CheckTemplate(bytes, input).empty());
    EXPECT_EQ(TerminalFindings("; accept terminals\r\n" + bytes), "");
    EXPECT_EQ(TerminalFindings("; accept terminals \"text\"\r\n" + bytes), "");
    EXPECT_NE(TerminalFindings("; accept terminals \"other\"\r\n" + bytes), "");
    EXPECT_EQ(CheckNamed("terminals"), CheckId::Terminals);
    // --explain gives the terminal table, a row per profile, from the profiles themselves.
    const std::string explained = ExplainCheck(CheckId::Terminals);
    for (std::string_view row : {"    board        25    at once", "    putty        24    deferred",
                                 "    vte          24    deferred   + colours"})
        EXPECT_NE(explained.find(row), std::string::npos) << explained;
}
