#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <set>
#include <tuple>

#include "check/template_check.h"
#include "test_support.h"
#include "text/run_record.h"
#include "text/text_file.h"

namespace {
namespace fs = std::filesystem;

struct Finding {
    std::string_view check;
    int32_t line;
    Severity severity;
    bool operator<(const Finding& other) const {
        return std::tie(check, line, severity) < std::tie(other.check, other.line, other.severity);
    }
    bool operator==(const Finding& other) const = default;
};

// Every family but the terminals, whose causes tests/terminal_check_test.cpp tells apart: how a
// terminal draws a template is beside what these cases are about.
std::vector<Diagnostic> Check(std::string_view bytes) {
    CheckInput input;
    input.clock = FixedClock;
    input.ignored.set(static_cast<size_t>(CheckId::Terminals));
    return CheckTemplate(bytes, input);
}

std::multiset<Finding> Findings(std::string_view bytes) {
    std::multiset<Finding> findings;
    for (const Diagnostic& diagnostic : Check(bytes)) {
        findings.insert({CheckName(diagnostic.check), diagnostic.line, diagnostic.severity});
    }
    return findings;
}

std::string Listing(std::string_view bytes) {
    std::string text;
    for (const Diagnostic& diagnostic : Check(bytes)) text += FormatDiagnostic("t.frm", diagnostic) + "\n";
    return text;
}

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
constexpr Severity N = Severity::Note;
const std::string Esc = "\x1b";
// A sound frame around a printed line: the header holds it.
std::string InHeader(std::string_view line) {
    return CrLf({"[HEADER_BEGIN]", line, "[USER]", "@NAME(20)", "[HEADER_END]"});
}
// The same as a caller line, printed for the past caller.
std::string InCallers(std::string_view line) { return CrLf({"[HEADER_BEGIN]", "[USER]", line, "[HEADER_END]"}); }
}  // namespace

TEST(TemplateCheck, EachFaultGivesItsDiagnostics) {
    struct Case {
        const char* what;
        std::string bytes;
        std::multiset<Finding> expected;
    };
    const std::string longLine = std::string(250, 'x') + "@NAME(20) lost";
    const std::string sixNames = "@NAME(3)@NAME(3)@NAME(3)@NAME(3)@NAME(3)@NAME(3)";
    // A sound frame and notes after [SKIP], 51 lines in all.
    std::string tooMany = CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]", "[SKIP]"});
    for (int i = 0; i < 47; ++i) tooMany += "; note\r\n";
    const std::string sauce = std::string("SAUCE00") + std::string(121, ' ');
    const Case cases[] = {
        {"LF line ends",
         "[HEADER_BEGIN]\n[USER]\n[HEADER_END]\n",
         {{"line-ends", 1, W}, {"marker", 2, E}, {"marker", 2, E}, {"marker", 2, E}}},
        {"UTF-8 box", InHeader("\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"), {{"encoding", 2, W}}},
        // A no-break space is UTF-8 as the --convert mapping reads it, not the code-page-437 pair C2 A0.
        {"UTF-8 no-break space and box",
         InHeader("A\xc2\xa0"
                  "B \xe2\x95\x94"),
         {{"encoding", 2, W}}},
        {"code page 437 box is no UTF-8", InHeader("\xc9\xcd\xbb \xba \xb0\xdb"), {}},
        {"code page 437 block and shade is no UTF-8", InHeader("\xdb\xb0\xdb\xb1\xdc\xb2"), {}},
        {"line over 255", InHeader(longLine), {{"line-length", 2, W}, {"layout", 2, W}}},
        {"51 lines", tooMany, {{"line-count", 51, E}}},
        {"past the read bound",
         CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}) + std::string(TextFileReadLimit, 'x'),
         {{"line-length", 4, E}}},
        {"marker missing", CrLf({"[HEADER_BEGIN]", "[USER]"}), {{"marker", 3, E}}},
        {"marker misspelt", CrLf({"[HEADER_BEGN]", "[USER]", "[HEADER_END]"}), {{"marker", 1, W}, {"marker", 4, E}}},
        {"near marker USERS", CrLf({"[HEADER_BEGIN]", "[USERS]", "[USER]", "[HEADER_END]"}), {{"marker", 2, W}}},
        {"repeated marker", CrLf({"[HEADER_BEGIN]", "[USER]", "x", "[USER]", "[HEADER_END]"}), {{"marker", 2, W}}},
        {"markers out of order", CrLf({"[USER]", "[HEADER_BEGIN]", "x", "[HEADER_END]"}), {{"marker", 1, W}}},
        {"BULL line with a template error", InHeader("Bulletins: 3 new"), {{"directive", 2, E}}},
        {"SHOW value", CrLf({"SHOW = 12", "[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}), {{"directive", 1, E}}},
        {"text read as ONLINE", InHeader("Online users today"), {{"directive", 2, W}}},
        {"earlier ONLINE line",
         CrLf({"ONLINE=a", "ONLINE=b", "[HEADER_BEGIN]", "[USER]", "x", "[HEADER_END]"}),
         {{"directive", 1, N}}},
        {"misspelt macros", InHeader("@NAEM(20) @FIRSTNAME(10)"), {{"macro", 2, W}, {"macro", 2, W}}},
        {"address is no macro", InHeader("mail sysop@board.example"), {}},
        {"macro at the start of a longer word", InHeader("@MINUTES past @HOUR, @DAY.@MONTH."), {{"macro", 2, W}}},
        {"macro without )", InHeader("x @NAME(20"), {{"macro", 2, W}}},
        {"width no number", InHeader("@NAME(20 ) @NODE(x)"), {{"macro", 2, W}, {"macro", 2, W}}},
        {"negative width", InHeader("@NAME(-5)"), {{"macro", 2, W}}},
        {"width above 255", InHeader("@WHOTEXT(300)"), {{"macro", 2, W}, {"layout", 2, W}}},
        {"sixth macro", InHeader(sixNames), {{"macro", 2, W}}},
        {"percent argument count", InHeader("$PERCENT(1,2,3)"), {{"percent", 2, E}}},
        {"percent without )", InHeader("x $PERCENT(1,2"), {{"percent", 2, E}}},
        {"percent without ) at the line start", InHeader("$PERCENT(1,2"), {{"percent", 2, W}}},
        {"macro without ) at the line start", InCallers("@NAME(8"), {{"macro", 3, W}}},
        {"ONLINE line starting without )",
         CrLf({"ONLINE=$PERCENT(1,2", "[HEADER_BEGIN]", "[USER]", "x", "[HEADER_END]"}),
         {{"percent", 1, W}}},
        {"percent width 0", InHeader("$PERCENT(10,5,219,176,0)"), {{"percent", 2, E}}},
        {"second capital percent", InHeader("$PERCENT(2,1) $PERCENT(2,1)"), {{"percent", 2, W}}},
        {"error in the footer too",
         CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]", "$PERCENT(1)", "$PERCENT(1,1,1,1,0)"}),
         {{"percent", 4, E}, {"percent", 5, E}}},
        {"unknown final", InHeader(Esc + "[?7hHello"), {{"escape", 2, W}}},
        {"three digits", InHeader(Esc + "[100Cx"), {{"escape", 2, W}}},
        {"open at line end",
         CrLf({"[HEADER_BEGIN]", Esc + "[1;3", "1mred", "[USER]", "[HEADER_END]"}),
         {{"escape", 2, W}}},
        {"position off the screen", InHeader(Esc + "[30;1Hx"), {{"escape", 2, W}}},
        {"move off the screen", InHeader(Esc + "[80Cx"), {{"escape", 2, W}}},
        {"ESC without [", InHeader(Esc + "Xy"), {{"escape", 2, W}}},
        {"wraps", InHeader(std::string(81, 'w')), {{"layout", 2, W}}},
        {"fills 80", InHeader(std::string(80, 'f')), {{"layout", 2, W}}},
        {"wraps only with the widest names", InCallers("@NAME(0)" + std::string(60, 'n')), {{"layout", 3, W}}},
        {"taller than the screen",
         CrLf({"[HEADER_BEGIN]",
               Esc + "[2J",
               "1",
               "2",
               "3",
               "4",
               "5",
               "6",
               "7",
               "8",
               "9",
               "10",
               "11",
               "12",
               "13",
               "14",
               "15",
               "16",
               "17",
               "18",
               "19",
               "20",
               "21",
               "22",
               "[USER]",
               "c",
               "[HEADER_END]",
               "23",
               "24"}),
         {{"layout", 26, W}}},
        {"junk after byte 26", InHeader("x") + "\x1a" + "junk", {{"end-of-file", 6, W}}},
        {"SAUCE after byte 26", InHeader("x") + "\x1a" + sauce, {{"end-of-file", 6, N}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Findings(c.bytes), c.expected) << Listing(c.bytes);
    }
}

// A false alarm is a defect as much as a miss: sound templates, the examples among them, give nothing
// (of the terminals family the examples' findings are tests/terminal_check_test.cpp's).
TEST(TemplateCheck, SoundTemplatesGiveNoFinding) {
    const std::string sound[] = {
        CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}),
        CrLf({"; notes: @NAEM( and $PERCENT(1) and [USERS] are only notes here", "SHOW=12;note", "BULL=NEWS.TXT",
              "[ header_begin ]", Esc + "[2J" + Esc + "[1;33mToday @DAY.@MONTH.@YEAR(4) " + Esc + "[K", "[User]",
              "@NAME(20) @LOGIN_TIME(:) $PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20) $percent(2,1) $percent(2,1)",
              "[HEADER_END]", Esc + "[24;1HFooter " + Esc + "[s" + Esc + "[5C" + Esc + "[u", "[SKIP]",
              "ONLINE=@NAME(20) on line"}),
        InHeader("x") + "\x1a",
    };
    for (const std::string& bytes : sound) EXPECT_EQ(Listing(bytes), "");
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUORVIN_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".frm") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = ReadWholeFile(entry.path());
        // template-error.frm shows the one fault it is about.
        const std::multiset<Finding> expected = entry.path().filename() == "template-error.frm"
                                                    ? std::multiset<Finding>{{"directive", 5, E}}
                                                    : std::multiset<Finding>{};
        EXPECT_EQ(Findings(bytes), expected) << Listing(bytes);
    }
}

TEST(TemplateCheck, DiagnosticsTellWhatTheBoardDoes) {
    const std::vector<Diagnostic> found = Check(CrLf({"[HEADER_BEGIN]", "  Bulletins:", "[USER]", "[HEADER_END]"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(FormatDiagnostic("new.frm", found[0]),
              "new.frm:2:7: error: the line begins with BULL, so the board reads it as the BULL directive; a blank or "
              "\"=\" must follow BULL but it is \"e\"; the board stops with \"Error in quorvin.frm in line 2.\"; write "
              "BULL=value, or begin a text line with another character (ESC[0m, for one) [directive]");
    const std::string utf8 = Listing(InHeader("\xe2\x95\x90"));
    EXPECT_NE(utf8.find("t.frm:2:1: warning: \"\xe2\x95\x90\" is written in UTF-8 as 3 bytes, which the board shows as "
                        "\"\xce\x93\xc3\xb2\xc3\x89\" (code page 437 has it as byte CD)"),
              std::string::npos)
        << utf8;
    const std::string lost = Listing(InHeader(std::string(250, 'x') + "@NAME(20) lost"));
    EXPECT_NE(
        lost.find("t.frm:2:256: warning: the line is 264 characters long; the board keeps the first 255 and loses "
                  "the last 9, with @NAME( at column 251"),
        std::string::npos)
        << lost;
    // An LF in a line moves the cursor down a row, as the preview shows; it is no glyph.
    for (const std::string& text :
         {Listing("[HEADER_BEGIN]\n[USER]\n[HEADER_END]\n"),
          Listing(CrLf({"[HEADER_BEGIN]", "a\nb", "[USER]", "[HEADER_END]"})), ExplainCheck(CheckId::LineEnds)}) {
        EXPECT_NE(text.find("moves the cursor one row down in the same column"), std::string::npos) << text;
        EXPECT_EQ(text.find("glyph"), std::string::npos) << text;
    }
    // A width of 0 appends ".." to a value, and shows nothing of an empty one: the header's name.
    const std::pair<std::string, std::string> zeroWidths[] = {
        {InHeader("@NAME(2 0)"), "so it counts as 0 and the value, empty there, shows nothing;"},
        {InCallers("@NAME(2 0)"), "so it counts as 0 and the value gets \"..\" appended;"},
        {InHeader("x @NAME("), "a width of 0, so the value, empty there, shows nothing"},
        {InCallers("x @NAME("), "a width of 0, so the value gets \"..\" appended"},
    };
    for (const auto& [bytes, effect] : zeroWidths) EXPECT_NE(Listing(bytes).find(effect), std::string::npos) << bytes;
    // Sorted by line, then column; a line without a column sorts first.
    const std::vector<Diagnostic> sorted = Check(InHeader("@NAEM(1) " + std::string(80, 'x')));
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].column, 0);
    EXPECT_EQ(sorted[1].column, 1);
}

namespace {
// What a preview did: the line of the stop it ended in (0: none), and whether it wrapped or scrolled.
struct PreviewFacts {
    int32_t stopLine = 0;
    bool wrappedOrScrolled = false;
};

PreviewFacts Preview(std::string_view bytes) {
    RunRecord record;
    RunInput input;
    input.templateBytes = bytes;
    input.clock = FixedClock;
    const RunOutput output = RunQuorvin(input, record);
    PreviewFacts facts;
    for (const RunEvent& event : record.events) {
        if (IsRunStop(event.kind)) facts.stopLine = event.line;
        const bool layout = event.kind == RunEventKind::Wrapped || event.kind == RunEventKind::FilledRow ||
                            event.kind == RunEventKind::Scrolled;
        if (layout && event.line > 0) facts.wrappedOrScrolled = true;
    }
    // The screen says the same as the record about a template error.
    const std::string row = ScreenRow(output.screen, 5);
    if (row.rfind("Error in quorvin.frm in ", 0) == 0) {
        EXPECT_EQ(std::stoi(row.substr(row.find_first_of("0123456789"))), facts.stopLine);
    }
    return facts;
}

// Returns whether the preview stopped, so that the caller can tell the test is not empty.
bool ExpectCheckAgreesWithPreview(std::string_view bytes, const std::string& name) {
    const PreviewFacts facts = Preview(bytes);
    const std::vector<Diagnostic> found = Check(bytes);
    if (facts.stopLine != 0) {
        const bool reported = std::any_of(found.begin(), found.end(), [&](const Diagnostic& d) {
            return d.severity == Severity::Error && d.line == facts.stopLine;
        });
        EXPECT_TRUE(reported) << name << ": the preview stops in line " << facts.stopLine << "\n" << Listing(bytes);
    }
    const bool layoutWarned =
        std::any_of(found.begin(), found.end(), [](const Diagnostic& d) { return d.check == CheckId::Layout; });
    if (!layoutWarned) {
        EXPECT_FALSE(facts.wrappedOrScrolled) << name << "\n" << Listing(bytes);
    }
    return facts.stopLine != 0;
}

// Templates put together from sound and faulty pieces.
std::string GeneratedTemplate(std::mt19937& random) {
    static const std::vector<std::string> pieces = {"[HEADER_BEGIN]",
                                                    "[USER]",
                                                    "[HEADER_END]",
                                                    "[SKIP]",
                                                    "[HEADER_BEGN]",
                                                    "plain text",
                                                    "Online now",
                                                    "Bulletins:",
                                                    "SHOW=x",
                                                    "ONLINE=@NAME(20)",
                                                    "@NAME(20) @NODE(3)",
                                                    "@NAME(",
                                                    "$PERCENT(1,2)",
                                                    "$PERCENT(1,2,3)",
                                                    "$PERCENT(",
                                                    "$PERCENT(9,3,219,176,0)",
                                                    "$percent(1,1) $PERCENT(1,1)",
                                                    "$PERCENT(@TOTAL_USERS(3),@NEW_USERS(3),219,176,20)",
                                                    Esc + "[2J",
                                                    Esc + "[1;31mred",
                                                    Esc + "[?25l",
                                                    Esc + "[100C",
                                                    Esc + "[30;1H",
                                                    Esc + "[1;",
                                                    std::string(79, 'a'),
                                                    std::string(80, 'b'),
                                                    std::string(90, 'c'),
                                                    std::string(300, 'd'),
                                                    "@WHOTEXT(70)@WHOTEXT(20)",
                                                    "\xe2\x95\x94",
                                                    "@LOGIN_TIME(,) $PERCENT(5,@LOGIN_TIME(,))",
                                                    "$PERCENT(1,-2147483648)",
                                                    "\t\tx",
                                                    "\x0c"};
    std::string bytes;
    const int lines = std::uniform_int_distribution<int>(0, 56)(random);
    for (int i = 0; i < lines; ++i) {
        bytes += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
        const int end = std::uniform_int_distribution<int>(0, 19)(random);
        bytes += end == 0 ? "\n" : end == 1 ? "\r" : "\r\n";
    }
    if (std::uniform_int_distribution<int>(0, 9)(random) == 0) bytes += "\x1a tail";
    return bytes;
}
}  // namespace

// Whenever a preview stops, --check has an error at that line; whenever --check has no layout
// warning, the preview neither wraps nor scrolls.
TEST(TemplateCheck, AgreesWithThePreviewOnTheCorpusAndGeneratedTemplates) {
    int stops = 0;
    for (const fs::directory_entry& folder : fs::directory_iterator(fs::path(QUORVIN_SOURCE_DIR) / "fuzz" / "corpus")) {
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
            stops += ExpectCheckAgreesWithPreview(ReadWholeFile(file.path()), file.path().string());
        }
    }
    std::mt19937 random(20241222);
    for (int i = 0; i < 400; ++i)
        stops += ExpectCheckAgreesWithPreview(GeneratedTemplate(random), "generated " + std::to_string(i));
    EXPECT_GT(stops, 100);
}

// The catalogue names the checks exactly as the diagnostics and the manual page do.
TEST(TemplateCheck, CatalogueNames) {
    std::vector<std::string_view> names;
    for (const CheckEntry& entry : CheckCatalogue) {
        EXPECT_EQ(entry.id, static_cast<CheckId>(names.size()));
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string_view>{"line-ends", "encoding", "line-length", "line-count", "marker",
                                                    "directive", "macro", "percent", "escape", "layout", "end-of-file",
                                                    "file-name", "read", "terminals"}));
    const std::string manual = ReadWholeFile(fs::path(QUORVIN_SOURCE_DIR) / "docs" / "quorvin-render.1");
    for (std::string_view name : names) {
        std::string escaped;
        for (char ch : name) escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
        EXPECT_NE(manual.find(".B " + escaped + "\n"), std::string::npos)
            << name << " is not described in the manual page";
    }
}

// Every fault in one run, each at its own line; those behind the board's first stop say so.
TEST(TemplateCheck, EveryFindingInOnePass) {
    // A run-time stop in the header: the caller section and the footer are still checked.
    const std::string bytes = CrLf({"[HEADER_BEGIN]", "$PERCENT(1,2,3)", "[USER]", "@NAEM(20)", "[HEADER_END]",
                                    Esc + "[100Cx", std::string(81, 'w')});
    const std::vector<Diagnostic> found = Check(bytes);
    EXPECT_EQ(Findings(bytes),
              (std::multiset<Finding>{{"percent", 2, E}, {"macro", 4, W}, {"escape", 6, W}, {"layout", 7, W}}))
        << Listing(bytes);
    for (const Diagnostic& d : found) {
        EXPECT_EQ(d.pastStop, d.line > 2) << d.message;
        EXPECT_EQ(d.stopLine, d.line > 2 ? 2 : 0) << d.message;
        EXPECT_FALSE(d.message.ends_with("before it gets here")) << d.message;  // the forms say it their way
        EXPECT_EQ(ShownMessage(d).ends_with("; the board stops in line 2 before it gets here"), d.line > 2);
    }
    // A template error (the missing [USER]) stops before anything is printed; the marker with text
    // after it is found at its own line and stands in for [USER] in the lines behind it.
    const std::string marker = CrLf({"[HEADER_BEGIN]", "hello", "[USER] ;callers", "@NAME(20", "[HEADER_END]"});
    EXPECT_EQ(Findings(marker), (std::multiset<Finding>{{"marker", 3, W}, {"macro", 4, W}, {"marker", 6, E}}))
        << Listing(marker);
    const std::string listing = Listing(marker);
    EXPECT_NE(listing.find("t.frm:3:7: warning: \"[USER] ;callers\" is no marker"), std::string::npos) << listing;
    EXPECT_NE(listing.find("line 3, \"[USER] ;callers\", looks like it"), std::string::npos) << listing;
    EXPECT_NE(listing.find("before it gets here [macro]"), std::string::npos) << listing;
    // A faulty directive stops the loader; the lines behind it are checked without it.
    const std::string directive = CrLf({"SHOW=x", "[HEADER_BEGIN]", "@NAEM(1)", "[USER]", "[HEADER_END]", "SHOW=y"});
    EXPECT_EQ(Findings(directive), (std::multiset<Finding>{{"directive", 1, E}, {"macro", 3, W}, {"directive", 6, E}}))
        << Listing(directive);
}

// Past a template error every line is checked as the board would read it with the error mended
// (a missing marker added where it changes the least); each such finding is past the stop.
TEST(TemplateCheck, PastATemplateErrorEveryLineIsChecked) {
    struct Case {
        const char* what;
        std::string bytes;
        std::multiset<std::tuple<std::string_view, int32_t, Severity, bool>> expected;  // check, line, past
    };
    const Case cases[] = {
        {"[HEADER_END] missing, a run-time stop in the header",
         CrLf({"[HEADER_BEGIN]", "$PERCENT(1,2,3)", "[USER]", "@FIRSTNAME(10)", Esc + "[100CX"}),
         {{"percent", 2, E, true}, {"macro", 4, W, true}, {"escape", 5, W, true}, {"marker", 6, E, false}}},
        {"[HEADER_END] missing, [SKIP] after [USER]: the footer is not printed",
         CrLf({"[HEADER_BEGIN]", "[USER]", "@NAEM(5)", "[SKIP]", "@NAEM(5) note"}),
         {{"macro", 3, W, true}, {"marker", 6, E, false}}},
        {"[HEADER_BEGIN] missing: the lines above [USER] are the header",
         CrLf({"@NAEM(5)", "[USER]", "x", "[HEADER_END]", Esc + "[80Cx"}),
         {{"macro", 1, W, true}, {"escape", 5, W, true}, {"marker", 6, E, false}}},
        {"[USER] missing: every line is the header",
         CrLf({"[HEADER_BEGIN]", "@NAEM(5)", std::string(81, 'w'), "[HEADER_END]"}),
         {{"macro", 2, W, true}, {"layout", 3, W, true}, {"marker", 5, E, false}}},
        {"every marker missing",
         CrLf({"@NAEM(5)", "x"}),
         {{"macro", 1, W, true}, {"marker", 3, E, false}, {"marker", 3, E, false}, {"marker", 3, E, false}}},
        {"a faulty BULL line in the header",
         CrLf({"[HEADER_BEGIN]", "Bulletins: 3 new", "[USER]", "@NAEM(20)", "[HEADER_END]", "@NAEM(2)"}),
         {{"directive", 2, E, false}, {"macro", 4, W, true}, {"macro", 6, W, true}}},
        {"[USER] before [HEADER_BEGIN], [HEADER_END] missing",
         CrLf({"[USER]", "[HEADER_BEGIN]", "@NAEM(5)"}),
         {{"marker", 1, W, false}, {"macro", 3, W, true}, {"marker", 4, E, false}}},
        {"a misspelt marker and a faulty SHOW",
         CrLf({"[HEADER_BEGN]", "@NAEM(5)", "[USER]", "[HEADER_END]", "SHOW=1x"}),
         {{"marker", 1, W, false}, {"macro", 2, W, true}, {"directive", 5, E, false}, {"marker", 6, E, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::multiset<std::tuple<std::string_view, int32_t, Severity, bool>> found;
        for (const Diagnostic& d : Check(c.bytes)) found.insert({CheckName(d.check), d.line, d.severity, d.pastStop});
        EXPECT_EQ(found, c.expected) << Listing(c.bytes);
    }
}

// Places and counts that a finding names, each beside the closest case that names another: the
// columns of a lone LF and of byte 26, the shortest word taken for a misspelt macro, what a long
// line loses, the list area's 200 lines and the callers a scroll message counts.
TEST(TemplateCheck, PlacesAndCountsInTheMessages) {
    CallerDay manyCallers;
    manyCallers.past.resize(250, DayCaller{{}, "Ann Example", "", "", true});
    const std::string listArea = "list area: rows 1 to 2; callers it holds: 2; rows a caller: 1";
    // A cleared screen, 22 header lines, one caller line and a footer of 2: 26 rows and more.
    std::string tall = CrLf({"[HEADER_BEGIN]", Esc + "[2J"});
    for (int i = 1; i <= 22; ++i) tall.append(std::to_string(i)).append("\r\n");
    tall += CrLf({"[USER]", "c", "[HEADER_END]", "23", "24"});
    const std::string x249(249, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        const CallerDay* callers;
        std::string_view check;
        int32_t line;
        int32_t column;
        std::string has;  // in the message of the check's finding at the line; empty: no finding of it at all
        std::string hasNot = {};
    };
    const Case cases[] = {
        {"a lone LF opening the file", std::string("\n").append(InHeader("x")), nullptr, "line-ends", 1, 1,
         "1 line feed"},
        {"a lone LF after two bytes", CrLf({"[HEADER_BEGIN]", "ab\ncd", "[USER]", "[HEADER_END]"}), nullptr,
         "line-ends", 2, 3, "1 line feed"},
        {"byte 26 after two bytes", CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}) + "ab\x1ajunk", nullptr,
         "end-of-file", 4, 3, "the 4 bytes after it are ignored"},
        {"byte 26 at a line's start", CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}) + "\x1ajunk", nullptr,
         "end-of-file", 4, 1, "the 4 bytes after it are ignored"},
        {"two letters after @ are no misspelt macro", InHeader("@HO x"), nullptr, "macro", 0, 0, ""},
        {"three letters are", InHeader("@HOU x"), nullptr, "macro", 2, 1, "did you mean @HOUR?"},
        {"a token that ends in the kept 255 is not lost", InHeader(x249 + "@NAME(20) " + std::string(8, 'z')), nullptr,
         "line-length", 2, 256, "loses the last", "@NAME("},
        {"one that reaches byte 256 is", InHeader(x249 + "x@NAME(20) " + std::string(8, 'z')), nullptr, "line-length",
         2, 256, ", with @NAME( at column 251;"},
        {"250 callers fill the table's 200 lines",
         CrLf({listArea, "[HEADER_BEGIN]", "[USER]", "@NAME(10)", "[HEADER_END]"}), &manyCallers, "layout", 1, 0,
         "hold 2 callers, and there are 200; the last 198 are not shown"},
        {"their scroll counts the 200 printed", CrLf({"[HEADER_BEGIN]", "[USER]", "@NAME(10)", "[HEADER_END]"}),
         &manyCallers, "layout", 3, 0,
         "from this line on 180 rows scroll away at the top; with this header and footer 20 caller lines fit (the "
         "250 callers print 200)"},
        {"the two sample callers' scroll", tall, nullptr, "layout", 26, 0,
         "from this line on 3 rows scroll away at the top; with this header and footer 0 caller lines fit (the 2 "
         "callers print 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Diagnostic> found = CheckTemplate(c.bytes, FixedClock, c.callers);
        std::vector<const Diagnostic*> ofCheck;
        for (const Diagnostic& d : found)
            if (CheckName(d.check) == c.check && (c.has.empty() || d.line == c.line)) ofCheck.push_back(&d);
        if (c.has.empty()) {
            EXPECT_TRUE(ofCheck.empty()) << Listing(c.bytes);
            continue;
        }
        ASSERT_EQ(ofCheck.size(), 1u) << Listing(c.bytes);
        const Diagnostic& d = *ofCheck[0];
        EXPECT_EQ(d.column, c.column) << d.message;
        EXPECT_NE(d.message.find(c.has), std::string::npos) << d.message;
        if (!c.hasNot.empty()) {
            EXPECT_EQ(d.message.find(c.hasNot), std::string::npos) << d.message;
        }
    }
}

// One message for a "$PERCENT(" without its ")", whatever follows it; an error where the board stops.
TEST(TemplateCheck, OneMessageForAMissingParenthesis) {
    const std::string lines[] = {"x $PERCENT(",         "x $PERCENT(1,2", "x $PERCENT(1,2,3,4,5",
                                 "x $PERCENT(@NODE(3)", "$PERCENT(1,2,3", "x $percent(1,2) $percent(9"};
    std::set<std::string> messages;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const std::vector<Diagnostic> found = Check(InHeader(line));
        ASSERT_EQ(found.size(), 1u) << Listing(InHeader(line));
        EXPECT_EQ(found[0].severity, E);
        messages.insert(found[0].message);
    }
    EXPECT_EQ(messages.size(), 1u);
    // At the start of a line with two arguments the board goes on: the same words, as a warning.
    const std::vector<Diagnostic> start = Check(InHeader("$PERCENT(1,2"));
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].severity, W);
    EXPECT_EQ(start[0].message, *messages.begin());
}

// Ranges, fixes, the file's name, --ignore and an accepting line.
TEST(TemplateCheck, RangesFixesAndAcceptance) {
    const std::string bytes = InHeader("@NAME(20 ) x");
    const std::vector<Diagnostic> found = Check(bytes);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::tie(found[0].line, found[0].column, found[0].endLine, found[0].endColumn),
              std::make_tuple(2, 1, 2, 11));
    ASSERT_TRUE(found[0].fix);
    EXPECT_EQ(bytes.substr(found[0].fix->start, found[0].fix->end - found[0].fix->start), "20 ");
    EXPECT_EQ(found[0].fix->replacement, "20");

    CheckInput input;
    input.clock = FixedClock;
    const std::string sound = CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"});
    for (const char* name : {"QUORVIN.FRM", "dir/Quorvin.frm"}) {
        input.fileName = name;
        const std::vector<Diagnostic> named = CheckTemplate(sound, input);
        ASSERT_EQ(named.size(), 1u) << name;
        EXPECT_EQ(named[0].check, CheckId::FileName);
        EXPECT_EQ(named[0].severity, N);
    }
    for (const char* name : {"quorvin.frm", "other.frm", "QUORVIN.FRM.bak"}) {
        input.fileName = name;
        EXPECT_TRUE(CheckTemplate(sound, input).empty()) << name;
    }
    input.fileName = {};
    const std::string prose = CrLf({"[HEADER_BEGIN]", "see you @home", "@NAEM(2)", "[USER]", "[HEADER_END]"});
    input.ignored.set(static_cast<size_t>(CheckId::Macro));
    EXPECT_TRUE(CheckTemplate(prose, input).empty());
    // Accepted by text, by check, on a line never printed; a printed line accepts nothing.
    const std::string accepted =
        CrLf({"; ACCEPT macro \"@HOME\"", "[HEADER_BEGIN]", "see you @home", "@NAEM(2)", "[USER]", "[HEADER_END]"});
    EXPECT_EQ(Findings(accepted), (std::multiset<Finding>{{"macro", 4, W}})) << Listing(accepted);
    const std::string everywhere =
        accepted.substr(0, 0) + CrLf({"[HEADER_BEGIN]", "see you @home", "@NAEM(2)", "[USER]", "[HEADER_END]", "[SKIP]",
                                      ";accept escape,macro"});
    EXPECT_EQ(Listing(everywhere), "");
    const std::string printed = CrLf({"[HEADER_BEGIN]", "; accept macro", "see you @home", "[USER]", "[HEADER_END]"});
    EXPECT_EQ(Findings(printed), (std::multiset<Finding>{{"macro", 3, W}}));
}

// Faults a mutation run showed untested: each gets its finding at its own place.
TEST(TemplateCheck, FindingsAtTheirOwnPlace) {
    // The ONLINE line's value wraps: reported at the ONLINE line, not at the caller line.
    const std::string online =
        CrLf({"ONLINE=" + std::string(85, 'o'), "[HEADER_BEGIN]", "[USER]", "c", "[HEADER_END]"});
    EXPECT_EQ(Findings(online), (std::multiset<Finding>{{"layout", 1, W}})) << Listing(online);
    // A marker two edits away still gets its hint, three edits away none.
    const std::string two = CrLf({"[HEADER_BEGIN]", "[USR_]", "[USER]", "[HEADER_END]"});
    EXPECT_NE(Listing(two).find("did you mean [USER]?"), std::string::npos) << Listing(two);
    EXPECT_EQ(Listing(CrLf({"[HEADER_BEGIN]", "[U___]", "[USER]", "[HEADER_END]"})), "");
}

// The editor's characters that code page 437 lacks, kept as UTF-8 in its bytes, are the encoding
// check's findings like any other: once each, where no finding of the line names it already,
// and left out by --ignore and "; accept" as the others are.
TEST(TemplateCheck, UnmappedCharactersOfTheEditorAreEncodingFindings) {
    // Line 2: code-page-437 glyphs around a euro sign (E2 82 AC); line 3: UTF-8 only, which the
    // line's own finding names.
    const std::string bytes =
        CrLf({"[HEADER_BEGIN]", "\xdb\xb0 \xe2\x82\xac \xb1", "\xe2\x82\xac", "[USER]", "[HEADER_END]"});
    const std::vector<size_t> unmapped = {19, 26};
    struct Case {
        const char* what;
        bool ignore;
        std::string accept;
        std::vector<std::pair<int32_t, int32_t>> places;
    };
    const Case cases[] = {
        {"both named once", false, "", {{2, 4}, {3, 1}}},
        {"ignored", true, "", {}},
        {"accepted", false, "[SKIP]\r\n; accept encoding\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckInput input;
        input.clock = FixedClock;
        input.unmappedCharacters = unmapped;
        if (c.ignore) input.ignored.set(static_cast<size_t>(CheckId::Encoding));
        std::vector<std::pair<int32_t, int32_t>> places;
        std::vector<Diagnostic> found = CheckTemplate(bytes + c.accept, input);
        for (const Diagnostic& d : found)
            if (d.check == CheckId::Encoding) places.emplace_back(d.line, d.column);
        EXPECT_EQ(places, c.places) << Listing(bytes);
        if (!found.empty() && found[0].check == CheckId::Encoding) {
            EXPECT_EQ(found[0].endColumn, 7);
            EXPECT_EQ(found[0].message,
                      "U+20AC '\xe2\x82\xac' has no code-page-437 character: the board shows its 3 UTF-8 bytes as as "
                      "many characters; pick a character of code page 437");
        }
    }
}
