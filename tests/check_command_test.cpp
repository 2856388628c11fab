// quorvin-render --check as a process: the forms read by standard tools, several templates,
// --ignore, --fix in place and its preview, --diff, --explain.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "conversion/code_page_437.h"
#include "test_support.h"

namespace {
namespace fs = std::filesystem;
constexpr const char* At = FixedAt;

class CheckCommandTest : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments) const {
        return RunProcess({.program = QUORVIN_RENDER_BINARY, .arguments = arguments, .folder = folder});
    }
    // Runs a shell command line in the folder, for the standard tools that read a form.
    int Shell(const std::string& command) const {
        return RunProcess({.program = "/bin/sh", .arguments = {"-c", command}, .folder = folder}).exitStatus;
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string Preview(const std::string& name) const { return Run({"--at", At, "--format", "cells", name}).output; }
    TemporaryFolder temporary;
    const fs::path folder = temporary.Path();
};

// Faults in the header, the caller section and the footer of one template.
const std::string Faulty = CrLf({"[HEADER_BEGIN]", "Today $PERCENT(1,2,3)", "[USER] ;callers", "@NAEM(20) @NODE(3)",
                                 "[HEADER_END]", "\x1b[?7hbye"});
}  // namespace

TEST_F(CheckCommandTest, FormsParseWithStandardTools) {
    Write("faulty.frm", Faulty);
    Write("sound.frm", CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}));
    const ProcessResult json = Run({"--check", "--at", At, "--format", "json", "faulty.frm", "sound.frm"});
    EXPECT_EQ(json.exitStatus, 1);
    Write("out.json", json.output);
    EXPECT_EQ(Shell("python3 -m json.tool out.json > /dev/null"), 0) << json.output;
    const std::string fields =
        "import json,sys; d=json.load(open('out.json')); "
        "assert all(set(f) >= {'file','line','column','endLine','endColumn','severity','check','message'} for f in d); "
        "assert sorted(f['line'] for f in d) == [2, 3, 4, 6, 7]; assert any('fix' in f for f in d)";
    EXPECT_EQ(Shell("python3 -c \"" + fields + "\""), 0) << json.output;

    const ProcessResult sarif = Run({"--check", "--at", At, "--format=sarif", "faulty.frm"});
    Write("out.sarif", sarif.output);
    const std::string named =
        "import json; d=json.load(open('out.sarif')); assert d['version']=='2.1.0'; r=d['runs'][0]; "
        "ids=[x['id'] for x in r['tool']['driver']['rules']]; assert len(ids)==len(set(ids))==12; "
        "assert all(x['ruleId'] in ids and x['level'] in ('error','warning','note') and x['message']['text'] and "
        "x['locations'][0]['physicalLocation']['region']['startLine']>0 for x in r['results']); "
        "assert len(r['results'])==5";
    EXPECT_EQ(Shell("python3 -c \"" + named + "\""), 0) << sarif.output;

    const ProcessResult github = Run({"--check", "--at", At, "--format", "github", "faulty.frm"});
    EXPECT_EQ(github.output.rfind("::error file=faulty.frm,line=2,col=7,endLine=2,endColumn=16,title=percent::", 0), 0u)
        << github.output;
    EXPECT_NE(github.output.find("::warning file=faulty.frm,line=3,col=7,"), std::string::npos);

    const ProcessResult full = Run({"--check", "--at", At, "--format", "full", "faulty.frm"});
    EXPECT_NE(full.output.find(" 3 | [USER] ;callers\n   |       ^~~~~~~~~\n   = fix: remove the text after [USER]\n"),
              std::string::npos)
        << full.output;
    EXPECT_NE(full.output.find(" 6 | ESC[?7hbye\n   | ^~~~"), std::string::npos) << full.output;
    EXPECT_EQ(Run({"--check", "--format", "pdf", "faulty.frm"}).exitStatus, 64);
}

TEST_F(CheckCommandTest, SeveralTemplatesIgnoreAndAccept) {
    Write("a.frm", CrLf({"[HEADER_BEGIN]", "see you @home", "[USER]", "[HEADER_END]"}));
    Write("b.frm", CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}));
    const ProcessResult both = Run({"--check", "a.frm", "b.frm"});
    EXPECT_EQ(both.exitStatus, 1);
    EXPECT_EQ(both.output.rfind("a.frm:2:9: warning: \"@HOME\" is no macro", 0), 0u) << both.output;
    EXPECT_EQ(Run({"--check", "b.frm", "b.frm"}).exitStatus, 0);
    EXPECT_EQ(Run({"--check", "--ignore", "macro", "a.frm", "b.frm"}).output, "");
    EXPECT_EQ(Run({"--check", "--ignore", "escape,macro", "a.frm"}).exitStatus, 0);
    const ProcessResult unknown = Run({"--check", "--ignore", "macros", "a.frm"});
    EXPECT_EQ(unknown.exitStatus, 64);
    EXPECT_EQ(unknown.errors.rfind("quorvin-render: unknown check 'macros' for --ignore: use line-ends, ", 0), 0u);
    // A missing template is 66, and the others are still checked.
    const ProcessResult missing = Run({"--check", "absent.frm", "a.frm"});
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_NE(missing.output.find("a.frm:2:9:"), std::string::npos);
    // Accepted in the template itself, on a line the board never prints.
    Write("c.frm",
          CrLf({"[HEADER_BEGIN]", "see you @home", "[USER]", "[HEADER_END]", "[SKIP]", "; accept macro \"@home\""}));
    EXPECT_EQ(Run({"--check", "c.frm"}).exitStatus, 0);
    EXPECT_EQ(Run({"--at", At, "c.frm"}).output, Run({"--at", At, "a.frm"}).output);
}

// --fix mends the file in place; what it shows is what the hand-mended template shows.
TEST_F(CheckCommandTest, FixMendsInPlaceAsByHand) {
    const std::string box = "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97";  // UTF-8 box drawing
    std::string lf = "[HEADER_BEGIN]\n" + box + " @DAY.@MONTH.\n[USER] ;callers\n@NAME(20 ) @NODE(3)\n[HEADER_END]\n";
    Write("lf.frm", lf);
    Write("hand.frm",
          CrLf({"[HEADER_BEGIN]", "\xc9\xcd\xbb @DAY.@MONTH.", "[USER]", "@NAME(20) @NODE(3)", "[HEADER_END]"}));
    const ProcessResult diff = Run({"--check", "--diff", "lf.frm"});
    EXPECT_EQ(diff.exitStatus, 1);
    EXPECT_EQ(ReadWholeFile(folder / "lf.frm"), lf);
    Write("lf.diff", diff.output);
    Write("patched.frm", lf);
    EXPECT_EQ(Shell("patch -s patched.frm lf.diff"), 0) << diff.output;

    const ProcessResult fixed = Run({"--check", "--fix", "--at", At, "lf.frm"});
    EXPECT_EQ(fixed.exitStatus, 0) << fixed.output;
    EXPECT_EQ(fixed.output, "");
    EXPECT_EQ(fixed.errors, "quorvin-render: 'lf.frm': 4 fixes made\n");
    EXPECT_EQ(ReadWholeFile(folder / "lf.frm"), ReadWholeFile(folder / "hand.frm"));
    EXPECT_EQ(ReadWholeFile(folder / "patched.frm"), ReadWholeFile(folder / "hand.frm"));
    EXPECT_EQ(Preview("lf.frm"), Preview("hand.frm"));
    EXPECT_EQ(Run({"--check", "--diff", "lf.frm"}).output, "");
    EXPECT_EQ(Run({"--check", "--fix", "-"}).exitStatus, 64);
}

// Each fix on its own: the preview differs from the faulty one only where the fault was, and
// equals the preview of the template mended by hand.
TEST_F(CheckCommandTest, EachFixPreviewsAsTheHandMendedTemplate) {
    struct Case {
        const char* what;
        std::string faulty;
        std::string mended;
        bool converts = false;  // --convert writes the mended bytes too
    };
    const Case cases[] = {
        {"SHOW with blanks", CrLf({"SHOW = 2 ;two", "[HEADER_BEGIN]", "[USER]", "@NAME(20)", "[HEADER_END]"}),
         CrLf({"SHOW=2;two", "[HEADER_BEGIN]", "[USER]", "@NAME(20)", "[HEADER_END]"})},
        {"misspelt missing marker", CrLf({"[HEADER_BEGN]", "Hi", "[USER]", "@NAME(20)", "[HEADER_END]"}),
         CrLf({"[HEADER_BEGIN]", "Hi", "[USER]", "@NAME(20)", "[HEADER_END]"})},
        {"width with blanks", CrLf({"[HEADER_BEGIN]", "[USER]", "@NAME( 12 )|@NODE(3)", "[HEADER_END]"}),
         CrLf({"[HEADER_BEGIN]", "[USER]", "@NAME(12)|@NODE(3)", "[HEADER_END]"})},
        {"UTF-8 among code page 437", CrLf({"[HEADER_BEGIN]", "\xe2\x96\x88\xe2\x96\x91 x", "[USER]", "[HEADER_END]"}),
         CrLf({"[HEADER_BEGIN]", "\xdb\xb0 x", "[USER]", "[HEADER_END]"}), true},
        // The fix writes the bytes --convert writes: the no-break space as byte 255.
        {"UTF-8 no-break space",
         CrLf({"[HEADER_BEGIN]",
               "A\xc2\xa0"
               "B \xe2\x95\x94",
               "[USER]", "[HEADER_END]"}),
         CrLf({"[HEADER_BEGIN]",
               "A\xff"
               "B \xc9",
               "[USER]", "[HEADER_END]"}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("t.frm", c.faulty);
        Write("m.frm", c.mended);
        EXPECT_EQ(Run({"--check", "--fix", "--at", At, "t.frm"}).exitStatus, 0);
        EXPECT_EQ(ReadWholeFile(folder / "t.frm"), c.mended);
        EXPECT_EQ(Preview("t.frm"), Preview("m.frm"));
        if (c.converts) {
            EXPECT_EQ(Utf8ToTemplate(c.faulty).bytes, c.mended);
        }
    }
}

TEST_F(CheckCommandTest, Explain) {
    const ProcessResult marker = Run({"--explain", "marker"});
    EXPECT_EQ(marker.exitStatus, 0);
    for (const char* part : {"Looks for: ", "What the board does: ", "Example:\n", "Fix: ", "; accept marker"})
        EXPECT_NE(marker.output.find(part), std::string::npos) << part;
    const ProcessResult unknown = Run({"--explain", "markers"});
    EXPECT_EQ(unknown.exitStatus, 64);
    EXPECT_EQ(unknown.output, "");
    EXPECT_NE(unknown.errors.find("unknown check 'markers'"), std::string::npos);
}

// A template that --import-art writes, blocks, shades and boxes in colour, gives no finding.
TEST_F(CheckCommandTest, ImportedArtGivesNoFinding) {
    Write("art.ans", "\x1b[1;33m\xdb\xdb\xb0\xb1 Hello \xc9\xcd\xbb\r\n\x1b[0;44m\xdc\xb2\xdf\xb3\xdb\xb0\xdd\xba\r\n");
    ASSERT_EQ(Run({"--import-art", "art.ans", "--output", "art.frm"}).exitStatus, 0);
    const ProcessResult checked = Run({"--check", "art.frm"});
    EXPECT_EQ(checked.exitStatus, 0) << checked.output;
    EXPECT_EQ(checked.output, "");
}
