// quorvin-render --check as a process: the forms read by standard tools, several templates,
// --ignore, --fix in place and its preview, --diff, --explain.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "conversion/code_page_437.h"
#include "test_support.h"

namespace {
namespace fs = std::filesystem;
// Runs the built quorvin-render binary as a separate process and judges it by exit status,
// standard output, standard error and the files it leaves behind. Tests write templates into a
// temporary folder, run the program there and compare the results with templates mended by hand,
// or give them to python3 and patch. The statuses follow sysexits: 64 for bad usage, 66 for an
// unreadable template, 73 for a file that cannot be written. Otherwise 1 means that findings
// remain, or fixes under --diff, and 0 that nothing above a note does. FixAndDiffFaults makes a
// new folder for each case, so that it can compare the exact list of files.
constexpr const char* At = FixedAt;

// GoogleTest builds a new fixture for each test, so every test starts in its own empty folder and
// file names can be reused between tests.
class CheckCommandTest : public ::testing::Test {
protected:
    // The process starts inside the folder, so templates are given as bare names and the findings
    // print those same bare names, which the expected texts rely on.
    ProcessResult Run(const std::vector<std::string>& arguments) const {
        return RunProcess({.program = QUORVIN_RENDER_BINARY, .arguments = arguments, .folder = folder});
    }
    // Runs a shell command line in the folder, for the standard tools that read a form.
    int Shell(const std::string& command) const {
        return RunProcess({.program = "/bin/sh", .arguments = {"-c", command}, .folder = folder}).exitStatus;
    }
    // Binary mode writes CR LF, lone LF and bytes above 0x7F exactly as given. The stream is a
    // temporary, closed at the end of the statement, so the bytes are in the file before a process
    // reads it. An existing file of that name is replaced.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // Both sides of a comparison pass the same --at value, so a difference between two previews
    // can only come from the templates.
    std::string Preview(const std::string& name) const { return Run({"--at", At, "--format", "cells", name}).output; }
    TemporaryFolder temporary;
    // Members are initialised in the order they are declared, so this must stay below temporary,
    // whose path it copies.
    const fs::path folder = temporary.Path();
};

// Faults in the header, the caller section and the footer of one template.
const std::string Faulty = CrLf({"[HEADER_BEGIN]", "Today $PERCENT(1,2,3)", "[USER] ;callers", "@NAEM(20) @NODE(3)",
                                 "[HEADER_END]", "\x1b[?7hbye"});
}  // namespace

TEST_F(CheckCommandTest, FormsParseWithStandardTools) {
    Write("faulty.frm", Faulty);
    Write("sound.frm", CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}));
    // The format is a separate argument here and joined with an equals sign in the SARIF run
    // below, so both spellings are covered.
    const ProcessResult json = Run({"--check", "--at", At, "--format", "json", "faulty.frm", "sound.frm"});
    EXPECT_EQ(json.exitStatus, 1);
    Write("out.json", json.output);
    // json.tool exits with a failure on text that is not valid JSON; its own output is thrown away
    // because only the status counts.
    EXPECT_EQ(Shell("python3 -m json.tool out.json > /dev/null"), 0) << json.output;
    const std::string fields =
        "import json,sys; d=json.load(open('out.json')); "
        "assert all(set(f) >= {'file','line','column','endLine','endColumn','severity','check','message'} for f in d); "
        "assert sorted(f['line'] for f in d) == [2, 3, 4, 6, 7]; assert any('fix' in f for f in d)";
    // The shell receives the program in double quotes, so the Python text may use only single
    // quotes. A failed assert ends Python with a non-zero status, which is what the test sees.
    EXPECT_EQ(Shell("python3 -c \"" + fields + "\""), 0) << json.output;

    const ProcessResult sarif = Run({"--check", "--at", At, "--format=sarif", "faulty.frm"});
    Write("out.sarif", sarif.output);
    // The chained comparison demands 14 rules with no id twice, although only five results refer
    // to them: the rule list is complete whatever was found. Adding or removing a check means
    // changing this number.
    const std::string named =
        "import json; d=json.load(open('out.sarif')); assert d['version']=='2.1.0'; r=d['runs'][0]; "
        "ids=[x['id'] for x in r['tool']['driver']['rules']]; assert len(ids)==len(set(ids))==14; "
        "assert all(x['ruleId'] in ids and x['level'] in ('error','warning','note') and x['message']['text'] and "
        "x['locations'][0]['physicalLocation']['region']['startLine']>0 for x in r['results']); "
        "assert len(r['results'])==5";
    EXPECT_EQ(Shell("python3 -c \"" + named + "\""), 0) << sarif.output;

    const ProcessResult github = Run({"--check", "--at", At, "--format", "github", "faulty.frm"});
    // Searching backwards from position 0 and expecting 0 tests that the output starts with the
    // text. Column 7 is the dollar sign, after the six characters of "Today ".
    EXPECT_EQ(github.output.rfind("::error file=faulty.frm,line=2,col=7,endLine=2,endColumn=16,title=percent::", 0), 0u)
        << github.output;
    EXPECT_NE(github.output.find("::warning file=faulty.frm,line=3,col=7,"), std::string::npos);

    const ProcessResult full = Run({"--check", "--at", At, "--format", "full", "faulty.frm"});
    // The underline starts at column 7, right after the six characters of [USER], and is nine
    // long: the blank and the eight characters of ";callers". The blank belongs to the text to
    // remove.
    EXPECT_NE(full.output.find(" 3 | [USER] ;callers\n   |       ^~~~~~~~~\n   = fix: remove the text after [USER]\n"),
              std::string::npos)
        << full.output;
    // The escape byte is printed as the letters ESC, so the quoted line cannot switch a terminal
    // mode. Only the start of the underline is compared.
    EXPECT_NE(full.output.find(" 6 | ESC[?7hbye\n   | ^~~~"), std::string::npos) << full.output;
    EXPECT_EQ(Run({"--check", "--format", "pdf", "faulty.frm"}).exitStatus, 64);
}

TEST_F(CheckCommandTest, SeveralTemplatesIgnoreAndAccept) {
    Write("a.frm", CrLf({"[HEADER_BEGIN]", "see you @home", "[USER]", "[HEADER_END]"}));
    Write("b.frm", CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"}));
    const ProcessResult both = Run({"--check", "a.frm", "b.frm"});
    EXPECT_EQ(both.exitStatus, 1);
    // "see you " takes eight characters, so the macro stands at column 9. The message gives its
    // name in capitals although the template has small letters.
    EXPECT_EQ(both.output.rfind("a.frm:2:9: warning: \"@HOME\" is no macro", 0), 0u) << both.output;
    EXPECT_EQ(Run({"--check", "b.frm", "b.frm"}).exitStatus, 0);
    EXPECT_EQ(Run({"--check", "--ignore", "macro", "a.frm", "b.frm"}).output, "");
    EXPECT_EQ(Run({"--check", "--ignore", "escape,macro", "a.frm"}).exitStatus, 0);
    // A misspelt check name is a usage error and not a list entry that matches nothing, so a
    // typing slip cannot pass unnoticed.
    const ProcessResult unknown = Run({"--check", "--ignore", "macros", "a.frm"});
    EXPECT_EQ(unknown.exitStatus, 64);
    EXPECT_EQ(unknown.errors.rfind("quorvin-render: unknown check 'macros' for --ignore: use line-ends, ", 0), 0u);
    // A missing template is 66, its read finding among the others', which are still checked; with
    // --diff, whose output is the diff, the finding goes to standard error.
    const std::string unread =
        "absent.frm: error: cannot read the template: No such file or directory; the board "
        "shows \"Runtime error 002\" and exits with 2 [read]\n";
    const ProcessResult missing = Run({"--check", "absent.frm", "a.frm"});
    // The warning in a.frm alone would give 1; the unreadable template outranks it.
    EXPECT_EQ(missing.exitStatus, 66);
    EXPECT_EQ(missing.output.rfind(unread + "a.frm:2:9:", 0), 0u) << missing.output;
    const ProcessResult diffed = Run({"--check", "--diff", "absent.frm", "a.frm"});
    EXPECT_EQ(diffed.exitStatus, 66);
    EXPECT_EQ(diffed.errors.rfind(unread, 0), 0u) << diffed.errors;
    EXPECT_EQ(diffed.output.find("absent.frm"), std::string::npos) << diffed.output;
    // Unlike --diff, --fix keeps standard output for findings, so the read finding appears there.
    EXPECT_EQ(Run({"--check", "--fix", "absent.frm"}).output, unread);
    // Accepted in the template itself, on a line the board never prints.
    Write("c.frm",
          CrLf({"[HEADER_BEGIN]", "see you @home", "[USER]", "[HEADER_END]", "[SKIP]", "; accept macro \"@home\""}));
    EXPECT_EQ(Run({"--check", "c.frm"}).exitStatus, 0);
    EXPECT_EQ(Run({"--at", At, "c.frm"}).output, Run({"--at", At, "a.frm"}).output);
    // An accept line never passes an error: a template from elsewhere cannot carry one past a check.
    const std::vector<std::string> errors[] = {
        {"; accept percent", "[HEADER_BEGIN]", "Total $PERCENT(1)", "[USER]", "[HEADER_END]"},
        {"; accept percent \"total\"", "[HEADER_BEGIN]", "Total $PERCENT(1)", "[USER]", "[HEADER_END]"},
        {"; accept directive", "SHOW = x", "[HEADER_BEGIN]", "[USER]", "[HEADER_END]"},
    };
    // The accept line comes first in each case and names the very check that fails, once with a
    // quoted text as well. The status must still be 1 and an error must still be printed.
    for (const std::vector<std::string>& lines : errors) {
        SCOPED_TRACE(lines[0] + " " + lines[1]);
        std::string bytes;
        for (const std::string& line : lines) bytes += line + "\r\n";
        Write("e.frm", bytes);
        const ProcessResult checked = Run({"--check", "e.frm"});
        EXPECT_EQ(checked.exitStatus, 1);
        EXPECT_NE(checked.output.find(": error: "), std::string::npos) << checked.output;
    }
}

// --fix mends the file in place; what it shows is what the hand-mended template shows.
TEST_F(CheckCommandTest, FixMendsInPlaceAsByHand) {
    const std::string box = "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97";  // UTF-8 box drawing
    // Holds four kinds of fixable fault, which the expected list below gives by place: the first
    // lone LF at 1:15, after the 14 characters of [HEADER_BEGIN]; the UTF-8 box at 2:1; the text
    // after [USER] at 3:7; the blank in the width at 4:1.
    std::string lf = "[HEADER_BEGIN]\n" + box + " @DAY.@MONTH.\n[USER] ;callers\n@NAME(20 ) @NODE(3)\n[HEADER_END]\n";
    Write("lf.frm", lf);
    Write("hand.frm",
          CrLf({"[HEADER_BEGIN]", "\xc9\xcd\xbb @DAY.@MONTH.", "[USER]", "@NAME(20) @NODE(3)", "[HEADER_END]"}));
    const ProcessResult diff = Run({"--check", "--diff", "lf.frm"});
    EXPECT_EQ(diff.exitStatus, 1);
    // The preview must leave the template untouched; its diff is applied to a copy, which is
    // compared with the hand-mended file further down.
    EXPECT_EQ(ReadWholeFile(folder / "lf.frm"), lf);
    Write("lf.diff", diff.output);
    Write("patched.frm", lf);
    EXPECT_EQ(Shell("patch -s patched.frm lf.diff"), 0) << diff.output;

    const ProcessResult fixed = Run({"--check", "--fix", "--at", At, "lf.frm"});
    EXPECT_EQ(fixed.exitStatus, 0) << fixed.output;
    // What is left is a note: the box's bytes 0x80-0xFF, which a UTF-8 terminal shows otherwise.
    EXPECT_EQ(fixed.output.rfind("lf.frm:2:1: note: the screen uses bytes 0x80-0xFF", 0), 0u) << fixed.output;
    // One line end means one finding, so the note matched above is all that is left. It does not
    // raise the exit status.
    EXPECT_EQ(std::count(fixed.output.begin(), fixed.output.end(), '\n'), 1) << fixed.output;
    EXPECT_EQ(fixed.errors,
              "lf.frm:1:15: fixed: end every line with CR LF [line-ends]\n"
              "lf.frm:2:1: fixed: write the line's UTF-8 in code page 437 [encoding]\n"
              "lf.frm:3:7: fixed: remove the text after [USER] [marker]\n"
              "lf.frm:4:1: fixed: remove the blanks in the width [macro]\n"
              "quorvin-render: 'lf.frm': 4 fixes made\n");
    EXPECT_EQ(ReadWholeFile(folder / "lf.frm"), ReadWholeFile(folder / "hand.frm"));
    EXPECT_EQ(ReadWholeFile(folder / "patched.frm"), ReadWholeFile(folder / "hand.frm"));
    EXPECT_EQ(Preview("lf.frm"), Preview("hand.frm"));
    // A second pass over a mended file has nothing to propose, so fixing is stable.
    EXPECT_EQ(Run({"--check", "--diff", "lf.frm"}).output, "");
    // A dash conventionally means standard input, which has no file to replace, so --fix refuses
    // it as wrong usage.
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
    // Each template holds one kind of fault. Removing blanks also covers the one before a comment:
    // "SHOW = 2 ;two" becomes "SHOW=2;two". In the UTF-8 case six bytes become the two bytes DB
    // and B0. The literals around the no-break space are split before the B because a hex escape
    // takes in every hex digit that follows, and B is one.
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
            // Calls the conversion directly, so that --fix and the library function are held to
            // the same bytes. The input already has CR LF line ends, which the conversion keeps as
            // one line end each.
            EXPECT_EQ(Utf8ToTemplate(c.faulty).bytes, c.mended);
        }
    }
}

namespace {
// What stands around the template of a fix fault.
enum class Around : uint8_t { Nothing, HardLink, OtherOwner, ReadOnlyFolder, Leftover, NamedPipe };
// The cases fill this by position, so the order of the fields matters, and a case that sets a late
// field must spell out all those before it. The defaults keep the plain cases short.
struct FixFault {
    const char* what;
    std::string bytes;
    std::vector<std::string> arguments;
    int exitStatus;
    // Compared with the whole of standard error, so an extra message fails the case too.
    std::string errors;
    // Without a value the file must keep its original bytes, and a diff is not applied to a copy.
    std::optional<std::string> after = std::nullopt;  // the file's bytes, or with --diff the patched copy's
    mode_t mode = 0644;                               // before, and after the run
    Around around = Around::Nothing;
    // The empty default is found in any output, so only cases that set it check standard output.
    std::string outputHas = "";
    std::string name = "t.frm";
    ProcessInput input = ProcessInput::Null;
};

// A set gives a fixed order, which directory_iterator does not promise, so the result can be
// compared directly with the expected names.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// The folder made immutable too, so that root cannot write in it either; false when it cannot be.
bool SetImmutable(const fs::path& folder, bool on) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    // The current flags are read first so that the folder's other flags survive the change. The &&
    // skips the call when the folder could not be opened.
    bool done = descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    if (descriptor >= 0) close(descriptor);
    return done;
}

const std::string WidthFault = CrLf({"[HEADER_BEGIN]", "[USER]", "@NAME(20 )", "[HEADER_END]"});
const std::string WidthMended = CrLf({"[HEADER_BEGIN]", "[USER]", "@NAME(20)", "[HEADER_END]"});
const std::string WidthFixed = "t.frm:3:1: fixed: remove the blanks in the width [macro]\n";
// Built from WidthFixed, so it must stay below it: within one source file such constants are
// initialised in the order of their definitions.
const std::string OneFixMade = WidthFixed + "quorvin-render: 't.frm': 1 fix made\n";
// Past the board's 1 MiB: a last line it never reads in full.
const std::string LongTail = CrLf({"[SKIP]", "a", "b", "c", "d", std::string(size_t{1100} << 10, 'x'), ""});
std::string NotesTemplate(std::string_view note) {
    std::string bytes = CrLf({"[HEADER_BEGIN]", "[USER]", "@NAME(20)", "[HEADER_END]", "[SKIP]", ""});
    // Adds 45 lines, all the same except the one counted as 20, which carries the given note. With
    // "a\nb" that line holds a lone LF, which --fix must leave alone.
    for (int line = 6; line <= 50; ++line) bytes += (line == 20 ? std::string(note) : "note") + "\r\n";
    return bytes;
}
// The number in the name is read as the process that made the file. No process can have this one,
// so the file counts as abandoned and the next run removes it.
const std::string LeftoverName = ".t.frm.4194305.abcdefgh.tmp";  // a process id above any pid_max
}  // namespace

// --fix and --diff against what a file system and a hostile template hold: the bytes, mode, owner
// and links of the file after the run, the fixes listed on standard error, no file left over.
TEST_F(CheckCommandTest, FixAndDiffFaults) {
    // Permission bits do not stop root, so the read-only folder case also needs the immutable flag
    // then. This changes the expected message from "Permission denied" to "Operation not
    // permitted".
    const bool root = geteuid() == 0;
    // The long tail has one line of 1100 * 1024 = 1126400 bytes, over the 1048576 of 1 MiB, so a
    // program that read only the first 1 MiB would cut the file. In the wrapping case a width of
    // 75 and five more characters make 80, and the fix is refused because it would bring a new
    // layout warning. Cases expecting 1 after --fix still have findings left.
    const FixFault faults[] = {
        {"a template over 1 MiB is fixed whole",
         WidthFault + LongTail,
         {"--check", "--fix", "t.frm"},
         1,
         OneFixMade,
         WidthMended + LongTail},
        {"the diff of a template over 1 MiB is whole",
         WidthFault + LongTail,
         {"--check", "--diff", "t.frm"},
         1,
         WidthFixed + "quorvin-render: 't.frm': 1 fix to make\n",
         WidthMended + LongTail},
        {"a CR before a lone LF would start a directive",
         CrLf({"[HEADER_BEGIN]", "Hello\nBULLETINS today", "[USER]", "@NAME(20)", "[HEADER_END]"}),
         {"--check", "--fix", "t.frm"},
         1,
         "quorvin-render: 't.frm': nothing to fix\n"},
        {"a CR before a lone LF would make a 51st line",
         NotesTemplate("a\nb"),
         {"--check", "--fix", "t.frm"},
         1,
         "quorvin-render: 't.frm': nothing to fix\n"},
        {"a fix whose line would wrap",
         CrLf({"[HEADER_BEGIN]", "[USER]", "@NAME(75 )xxxxx", "[HEADER_END]"}),
         {"--check", "--fix", "t.frm"},
         1,
         "t.frm:3:1: not fixed: remove the blanks in the width: it would bring a new warning in line 3 (layout) "
         "[macro]\nquorvin-render: 't.frm': no fix made\n"},
        {"nothing to fix", WidthMended, {"--check", "--fix", "t.frm"}, 0, "quorvin-render: 't.frm': nothing to fix\n"},
        {"mode 600 kept", WidthFault, {"--check", "--fix", "t.frm"}, 0, OneFixMade, WidthMended, 0600},
        {"mode 750 kept", WidthFault, {"--check", "--fix", "t.frm"}, 0, OneFixMade, WidthMended, 0750},
        {"owner and group kept",
         WidthFault,
         {"--check", "--fix", "t.frm"},
         0,
         OneFixMade,
         WidthMended,
         0640,
         Around::OtherOwner},
        {"a read-only file",
         WidthFault,
         {"--check", "--fix", "t.frm"},
         73,
         "quorvin-render: refusing to fix 't.frm': the file is read-only\n",
         std::nullopt,
         0444,
         Around::Nothing,
         "t.frm:3:1: warning: "},
        {"a read-only folder",
         WidthFault,
         {"--check", "--fix", "t.frm"},
         73,
         std::string("quorvin-render: cannot create 't.frm': ") +
             (root ? "Operation not permitted" : "Permission denied") + "\n",
         std::nullopt,
         0644,
         Around::ReadOnlyFolder},
        {"a hard link is split",
         WidthFault,
         {"--check", "--fix", "t.frm"},
         0,
         OneFixMade + "quorvin-render: 't.frm' had 2 hard links: the fixed template is a new file under this name; "
                      "the other names keep the old one\n",
         WidthMended,
         0644,
         Around::HardLink},
        {"a leftover of a killed run is removed",
         WidthFault,
         {"--check", "--fix", "t.frm"},
         0,
         OneFixMade,
         WidthMended,
         0644,
         Around::Leftover},
        {"a named pipe",
         "",
         {"--check", "--fix", "t.frm"},
         64,
         "quorvin-render: refusing to fix 't.frm': not a regular file\n",
         std::nullopt,
         0644,
         Around::NamedPipe},
        {"standard input by its name",
         "",
         {"--check", "--fix", "/dev/stdin"},
         64,
         "quorvin-render: refusing to fix '/dev/stdin': not a regular file\n",
         std::nullopt,
         0644,
         Around::Nothing,
         "",
         "t.frm",
         ProcessInput::IdlePipe},
        {"a line end in the name cannot forge a header",
         WidthFault,
         {"--check", "--diff", "x\n+++ y.frm"},
         1,
         "x?+++ y.frm:3:1: fixed: remove the blanks in the width [macro]\nquorvin-render: 'x?+++ y.frm': 1 fix to "
         "make\n",
         WidthMended,
         0644,
         Around::Nothing,
         "--- a/x?+++ y.frm\n+++ b/x?+++ y.frm\n@@ -1,4 +1,4 @@\n",
         "x\n+++ y.frm"},
    };
    for (const FixFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        if (fault.around == Around::OtherOwner && !root) continue;  // only root gives a file away
        // A folder of its own for each case, so that the list of entries can be compared exactly
        // and nothing carries over from the case before.
        const TemporaryFolder work;
        const fs::path file = work.Path() / fault.name;
        std::set<std::string> expected = {fault.name};
        // Nothing writes to the pipe, so an ordinary open for reading would wait for ever; the
        // program has to notice the file type without that.
        if (fault.around == Around::NamedPipe) mkfifo(file.c_str(), 0644);
        else std::ofstream(file, std::ios::binary) << fault.bytes;
        // Set explicitly because the umask may have removed bits when the file was created.
        chmod(file.c_str(), fault.mode);
        if (fault.around == Around::HardLink) {
            fs::create_hard_link(file, work.Path() / "u.frm");
            expected.insert("u.frm");
        }
        if (fault.around == Around::OtherOwner) {
            ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        }
        if (fault.around == Around::Leftover) {
            std::ofstream(work.Path() / LeftoverName) << "left over";
            // Another run's file, still at work, and a name of another form stay.
            const std::string live = ".t.frm." + std::to_string(getpid()) + ".abcdefgh.tmp";
            // The name holds the process id of this test, which is alive during the run, so the
            // file must count as still in use.
            std::ofstream(work.Path() / live) << "at work";
            std::ofstream(work.Path() / ".t.frm.tmp") << "mine";
            // LeftoverName is deliberately not added: the comparison of entries fails if the run
            // did not remove it.
            expected.insert({live, ".t.frm.tmp"});
        }
        if (fault.around == Around::ReadOnlyFolder) {
            // Only after all files are in place, since nothing can be created in the folder from
            // here on.
            chmod(work.Path().c_str(), 0555);
            // Some file systems and containers do not allow the flag. Root could then still write,
            // so the case would prove nothing and is skipped.
            if (root && !SetImmutable(work.Path(), true)) continue;
        }
        const ProcessResult result = RunProcess({.program = QUORVIN_RENDER_BINARY,
                                                 .arguments = fault.arguments,
                                                 .folder = work.Path(),
                                                 .input = fault.input});
        if (fault.around == Around::ReadOnlyFolder) {
            // The flag goes first, because the mode of an immutable folder cannot be changed. Both
            // are undone before any check, so that a failing one cannot leave a folder that
            // resists removal.
            if (root) SetImmutable(work.Path(), false);
            chmod(work.Path().c_str(), 0755);
        }
        EXPECT_EQ(result.exitStatus, fault.exitStatus);
        EXPECT_EQ(result.errors, fault.errors);
        EXPECT_NE(result.output.find(fault.outputHas), std::string::npos) << result.output.substr(0, 2000);
        const bool diff = std::find(fault.arguments.begin(), fault.arguments.end(), "--diff") != fault.arguments.end();
        // Reading the pipe back would block, so this case ends with the status and the messages.
        if (fault.around == Around::NamedPipe) continue;
        // Also shows that the run left no temporary file of its own.
        EXPECT_EQ(Entries(work.Path()), expected);
        struct stat status {};
        ASSERT_EQ(stat(file.c_str(), &status), 0);
        // The mask drops the file type and keeps the permission and set-id bits. The hard link
        // message says that a fixed template is a new file, so the mode has to be carried over to
        // it.
        EXPECT_EQ(status.st_mode & 07777, fault.mode);
        if (fault.around == Around::OtherOwner) {
            EXPECT_EQ(status.st_uid + status.st_gid, 2 * 65534u);
        }
        if (fault.around == Around::HardLink) {
            // The second name still leads to the old file, so the fix must not have written into
            // that file itself.
            EXPECT_EQ(ReadWholeFile(work.Path() / "u.frm"), fault.bytes);
        }
        // Compared inside EXPECT_TRUE so that a failure does not print templates of more than 1
        // MiB.
        EXPECT_TRUE(ReadWholeFile(file) == (diff || !fault.after ? fault.bytes : *fault.after));
        if (!diff || !fault.after) continue;
        // The copy has a name of its own and is given to patch explicitly, so the names in the
        // diff header do not decide what is patched. It is made after the entries were compared,
        // so it does not disturb them.
        std::ofstream(work.Path() / "p.frm", std::ios::binary) << fault.bytes;
        std::ofstream(work.Path() / "d.diff", std::ios::binary) << result.output;
        EXPECT_EQ(
            RunProcess({.program = "/usr/bin/patch", .arguments = {"-s", "p.frm", "d.diff"}, .folder = work.Path()})
                .exitStatus,
            0);
        EXPECT_TRUE(ReadWholeFile(work.Path() / "p.frm") == *fault.after);
    }
}

TEST_F(CheckCommandTest, Explain) {
    const ProcessResult marker = Run({"--explain", "marker"});
    EXPECT_EQ(marker.exitStatus, 0);
    for (const char* part : {"Looks for: ", "What the board does: ", "Example:\n", "Fix: ", "; accept marker"})
        EXPECT_NE(marker.output.find(part), std::string::npos) << part;
    const ProcessResult unknown = Run({"--explain", "markers"});
    EXPECT_EQ(unknown.exitStatus, 64);
    // The refusal goes to standard error alone, so a script reading the explanation gets nothing
    // instead of an error text.
    EXPECT_EQ(unknown.output, "");
    EXPECT_NE(unknown.errors.find("unknown check 'markers'"), std::string::npos);
}

// A template that --import-art writes, blocks, shades and boxes in colour, gives no finding.
TEST_F(CheckCommandTest, ImportedArtGivesNoFinding) {
    Write("art.ans", "\x1b[1;33m\xdb\xdb\xb0\xb1 Hello \xc9\xcd\xbb\r\n\x1b[0;44m\xdc\xb2\xdf\xb3\xdb\xb0\xdd\xba\r\n");
    // Stops the test here on failure, because the checks below need the template this run writes.
    ASSERT_EQ(Run({"--import-art", "art.ans", "--output", "art.frm"}).exitStatus, 0);
    const ProcessResult checked = Run({"--check", "--ignore", "terminals", "art.frm"});
    EXPECT_EQ(checked.exitStatus, 0) << checked.output;
    EXPECT_EQ(checked.output, "");
    // How callers' terminals draw the art is the only thing left to say.
    const ProcessResult all = Run({"--check", "art.frm"});
    EXPECT_NE(all.output, "");
    // Walks the output line by line and demands the check name at each end. The test above for
    // non-empty output keeps the loop from passing on nothing.
    for (size_t from = 0, end; (end = all.output.find('\n', from)) != std::string::npos; from = end + 1)
        EXPECT_TRUE(all.output.substr(from, end - from).ends_with(" [terminals]")) << all.output;
}
