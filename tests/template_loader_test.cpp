/*
 * Feeds small templates, built as byte strings, to the loader and checks what becomes of them.
 * RunTemplate runs the program in process, and the verdict or the printed sections are read off
 * its screen. LoadedBoard loads the same bytes again and gives the marker lines and directive
 * values, which the screen does not show. The first table settles which templates pass and what
 * place a fault names; the later tests check what a sound template leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "template/template_loader.h"
#include "test_support.h"

namespace {
// Three lines, none of which a sound template can lack. With 47 filler lines before them the
// template has exactly 50.
constexpr std::string_view Markers = "[HEADER_BEGIN]\r\n[USER]\r\n[HEADER_END]\r\n";

// `count` lines of filler text, each ended by CR LF.
std::string FillerLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "x\r\n";
    return text;
}

struct LoaderCase {
    const char* what;
    std::string bytes;
    const char* errorRow;  // nullptr: the template is sound and the report prints nothing
};

// Runs one template; a faulty one leaves the banner, its error row and the sysop row, exit 0.
void ExpectLoaderVerdict(const LoaderCase& c) {
    SCOPED_TRACE(c.what);
    const RunOutput out = RunTemplate(c.bytes);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(ScreenRow(out.screen, 1), "");
    EXPECT_NE(ScreenRow(out.screen, 2).find("QuorvinOutput"), std::string::npos);
    EXPECT_EQ(ScreenRow(out.screen, 4), "");
    // A sound template has no row to compare, so it must return here; the cursor still in row 5
    // shows that nothing followed the banner.
    if (c.errorRow == nullptr) {
        EXPECT_EQ(ScreenRow(out.screen, 5), "");
        EXPECT_EQ(out.screen.row, 5);
        return;
    }
    EXPECT_EQ(ScreenRow(out.screen, 5), c.errorRow);
    EXPECT_EQ(ScreenRow(out.screen, 6), "Please inform sysop.");
    EXPECT_EQ(ScreenRow(out.screen, 7), "");
}

std::string Before(std::string_view line) { return std::string(line) + "\r\n" + std::string(Markers); }
}  // namespace

TEST(TemplateLoader, VerdictTable) {
    const LoaderCase cases[] = {
        {"empty file", "", "Error in quorvin.frm in line 1."},
        {"only markers", std::string(Markers), nullptr},
        {"no [USER]", "[HEADER_BEGIN]\r\n" + FillerLines(8) + "[HEADER_END]\r\n", "Error in quorvin.frm in line 11."},
        {"no [HEADER_BEGIN]", "[USER]\r\n" + FillerLines(8) + "[HEADER_END]\r\n", "Error in quorvin.frm in line 11."},
        {"no [HEADER_END]", "[HEADER_BEGIN]\r\n[USER]\r\n" + FillerLines(8), "Error in quorvin.frm in line 11."},
        {"no [USER], last line without line end", "[HEADER_BEGIN]\r\n" + FillerLines(8) + "[HEADER_END]",
         "Error in quorvin.frm in line 11."},

        {"show lower case", Before("show=5"), nullptr},
        {"Show with blank", Before("Show 5"), nullptr},
        {"SHOW after blanks", Before("  SHOW=5"), nullptr},
        {"SHOW blank before value", Before("SHOW= 12"), nullptr},
        {"SHOW comment", Before("SHOW=12;text"), nullptr},
        {"SHOW = 5", Before("SHOW = 5"), "Error in quorvin.frm in 1:6."},
        {"SHOW blank before comment", Before("SHOW=5 ;note"), "Error in quorvin.frm in 1:7."},
        {"SHOW=1x", Before("SHOW=1x"), "Error in quorvin.frm in 1:7."},
        {"SHOW=1x after blanks", Before("   SHOW=1x"), "Error in quorvin.frm in 1:7."},
        {"SHOW= empty", Before("SHOW="), "Error in quorvin.frm in 1:6."},
        {"SHOW= comment only", Before("SHOW=;note"), "Error in quorvin.frm in 1:6."},
        {"SHOW= blanks only", Before("SHOW=   "), "Error in quorvin.frm in 1:9."},
        {"SHOWS=1", Before("SHOWS=1"), "Error in quorvin.frm in line 1."},
        {"BULLETIN=x", Before("BULLETIN=x"), "Error in quorvin.frm in line 1."},
        {"bull with value", Before("bull=news more;x"), nullptr},
        {"Online: 3 in the header", "[HEADER_BEGIN]\r\nOnline: 3\r\n[USER]\r\n[HEADER_END]\r\n",
         "Error in quorvin.frm in line 2."},
        {"SHOW alone", Before("SHOW"), "Error in quorvin.frm in line 1."},
        {"BULL alone", Before("  BULL"), "Error in quorvin.frm in line 1."},
        {"ONLINE alone", Before("ONLINE"), "Error in quorvin.frm in line 1."},
        {"ONLINE empty value", Before("ONLINE="), nullptr},

        {"markers with case and blanks", "  [Header_Begin]  \r\n[ user ]\r\n[ HEADER_END ]\r\n", nullptr},
        {"marker with a note", "[HEADER_BEGIN] ;top\r\n[USER]\r\n[HEADER_END]\r\n", "Error in quorvin.frm in line 4."},
        {"marker after a tab", "\t[HEADER_BEGIN]\r\n[USER]\r\n[HEADER_END]\r\n", "Error in quorvin.frm in line 4."},
        {"bad SHOW before missing markers", "x\r\ny\r\nSHOW=x\r\n", "Error in quorvin.frm in 3:6."},
        {"first faulty line wins", "x\r\nBULLX\r\nSHOW=x\r\n" + std::string(Markers),
         "Error in quorvin.frm in line 2."},
        {"directive on a marker-free line after the markers", std::string(Markers) + "show me\r\n",
         "Error in quorvin.frm in 4:6."},

        {"blanks-only line", Before("     "), nullptr},
        {"tab before a directive word", Before("\tSHOW=x"), nullptr},
        {"tab as SHOW separator", Before("SHOW\t5"), "Error in quorvin.frm in line 1."},
        {"tab before the SHOW value", Before("SHOW=\t5"), "Error in quorvin.frm in 1:6."},

        {"50 lines", FillerLines(47) + std::string(Markers), nullptr},
        {"50 lines, last without line end", FillerLines(47) + "[HEADER_BEGIN]\r\n[USER]\r\n[HEADER_END]", nullptr},
        {"50 lines then end mark and more", FillerLines(47) + std::string(Markers) + "\x1a" + FillerLines(5), nullptr},
        {"51 lines", FillerLines(48) + std::string(Markers), "Error in quorvin.frm in line 51."},
        {"51 lines, the 51st empty", FillerLines(47) + std::string(Markers) + "\r\n",
         "Error in quorvin.frm in line 51."},
        {"51 lines refused before their directives", "x\r\nx\r\nSHOW=x\r\n" + FillerLines(48),
         "Error in quorvin.frm in line 51."},
    };
    for (const LoaderCase& c : cases) ExpectLoaderVerdict(c);
}

TEST(TemplateLoader, DirectiveValues) {
    struct ValueCase {
        const char* lines;
        // Sixteen bits wide, so a larger number wraps: 70000 - 65536 = 4464.
        int16_t showValue;
        const char* bulletinValue;
        // Kept as written after the one separator: case, blanks and semicolon stay, even the blank
        // after the equals sign in "ONLINE= @NAME(20)".
        const char* onlineLine;
    };
    // When a directive is repeated the last one counts, so SHOW -3 replaces $1F.
    const ValueCase cases[] = {
        {"show=5\r\n", 5, "", ""},
        {"SHOW=70000\r\n", 4464, "", ""},
        {"SHOW=$1F;x\r\nSHOW -3\r\n", -3, "", ""},
        {"bull=news more;x\r\nBULL x\r\nBull Last;\r\n", 0, "LAST", ""},
        {"online users\r\n", 0, "", "users"},
        {"  OnLine=Hi  There ;x \r\n", 0, "", "Hi  There ;x "},
        {"ONLINE= @NAME(20)\r\n", 0, "", " @NAME(20)"},
        {"ONLINE=first\r\nonline=second\r\n", 0, "", "second"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string bytes = std::string(c.lines) + std::string(Markers);
        const RunOutput out = RunTemplate(bytes);
        // Fatal, because the values of a refused template are not worth comparing.
        ASSERT_EQ(ScreenRow(out.screen, 5), "");
        // The layout is copied out, since the board returned here is destroyed at the end of this
        // statement.
        const TemplateLayout layout = LoadedBoard(bytes)->layout;
        EXPECT_EQ(layout.showValue, c.showValue);
        EXPECT_EQ(layout.bulletinValue.View(), c.bulletinValue);
        EXPECT_EQ(layout.onlineLine.View(), c.onlineLine);
    }
}

TEST(TemplateLoader, MarkerLinesAndSections) {
    // The later of two markers counts, so an earlier "[SKIP]" is printed as a footer line.
    const std::string twice = CrLf({"[HEADER_BEGIN]", "early", "[header_begin]", "late", "[USER]", "[HEADER_END]",
                                    "foot", "[SKIP]", "hidden", "[ SKIP ]"});
    RunOutput out = RunTemplate(twice);
    EXPECT_EQ(LoadedBoard(twice)->layout.headerBeginLine, 3);
    EXPECT_EQ(LoadedBoard(twice)->layout.skipLine, 10);
    EXPECT_EQ(ScreenRow(out.screen, 5), "late");
    EXPECT_EQ(ScreenRow(out.screen, 6), "foot");
    EXPECT_EQ(ScreenRow(out.screen, 7), "[SKIP]");
    EXPECT_EQ(ScreenRow(out.screen, 8), "hidden");
    EXPECT_EQ(ScreenRow(out.screen, 9), "");

    // A section line that is also a directive is printed with its section; a blanks-only line
    // is stored unchanged.
    const std::string directiveInSection = CrLf({"[HEADER_BEGIN]", "online users", "   ", "[USER]", "[HEADER_END]"});
    out = RunTemplate(directiveInSection);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(ScreenRow(out.screen, 5), "online users");
    EXPECT_EQ(ScreenRow(out.screen, 6), "");
    // An empty row looks the same whether a blank line was printed or not; the cursor tells them
    // apart.
    EXPECT_EQ(out.screen.row, 7);
    const auto board = LoadedBoard(directiveInSection);
    EXPECT_EQ(board->layout.onlineLine.View(), "users");
    // Checked in the stored line, because ScreenRow would trim the blanks away.
    EXPECT_EQ(TemplateLine(board->lines, 3).View(), "   ");
    EXPECT_EQ(board->layout.lineCount, 5);
    // Without a [SKIP] line the value is one past the last line, here 5 + 1.
    EXPECT_EQ(board->layout.skipLine, 6);
}
