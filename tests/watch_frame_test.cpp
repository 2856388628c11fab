// One frame of the watch mode at terminal sizes from roomy to tiny: it never moves the terminal
// (no line feed; on the last row and in the last column only the board's own cells), shows the
// board's rows first, the status row and the findings where they fit, the status in the window
// title, and says what a terminal too small for the board lacks.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <regex>

#include "check/check_catalogue.h"
#include "check/template_check.h"

#include "test_support.h"
#include "watch/watch_frame.h"

namespace {
struct Drawn {
    int row;
    std::string text;  // what follows the positioning, up to the next one
};

std::vector<Drawn> Rows(const std::string& frame) {
    std::vector<Drawn> rows;
    const std::regex move("\x1b\\[([0-9]+);1H");
    for (std::sregex_iterator at(frame.begin(), frame.end(), move), end; at != end; ++at) {
        rows.push_back({std::stoi((*at)[1]), frame.substr(static_cast<size_t>(at->position() + at->length()))});
    }
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const size_t cut = rows[i].text.find("\x1b[" + std::to_string(rows[i + 1].row) + ";1H");
        if (cut != std::string::npos) rows[i].text.resize(cut);
    }
    return rows;
}

// Characters a row shows: UTF-8 characters outside escape sequences.
size_t DrawnWidth(const std::string& text) {
    const std::string plain = std::regex_replace(text, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "");
    size_t width = 0;
    for (const char ch : plain) width += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
    return width;
}

// The window title the frame sets, or "" without one.
std::string Title(const std::string& frame) {
    const size_t start = frame.find("\x1b]2;");
    if (start == std::string::npos) return "";
    return frame.substr(start + 4, frame.find('\x07', start) - start - 4);
}

// t.frm in the folder, last changed at 09:05:00 today, local time, as the status row shows it.
std::string WriteTemplate(const TemporaryFolder& folder, const std::string& bytes) {
    const std::string path = (folder.Path() / "t.frm").string();
    std::ofstream(path, std::ios::binary) << bytes;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
}
}  // namespace

TEST(WatchFrame, NeverMovesTheTerminal) {
    TemporaryFolder temporary;
    WatchOptions options;
    options.templatePath = WriteTemplate(temporary, CrLf({"[HEADER_BEGIN]", "\x1b[2JTop row @NAEM(20)", "[USER]",
                                                          "@NAME(20)", "[HEADER_END]", "Bulletins"}));
    options.clock = FixedClock;
    struct SizeCase {
        uint16_t rows;
        uint16_t columns;
        int previewRows;  // rows of the preview shown
        int statusRow;    // 0: only in the title
    };
    for (const SizeCase size : {SizeCase{40, 120, 25, 26},
                                {32, 100, 25, 26},
                                {27, 80, 25, 26},
                                {26, 80, 25, 26},
                                {25, 80, 25, 0},
                                {24, 80, 23, 24},
                                {10, 40, 0, 2},
                                {2, 20, 0, 1},
                                {1, 10, 0, 1}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        const std::string frame = ComposeWatchFrame({options, "t.frm", {size.rows, size.columns}});
        EXPECT_EQ(frame.find('\n'), std::string::npos);
        EXPECT_EQ(frame.find('\r'), std::string::npos);
        EXPECT_NE(Title(frame).find(" t.frm - saved 09:05:00 - 1 error, 1 warning"), std::string::npos) << frame;
        int preview = 0;
        int statusRow = 0;
        for (const Drawn& drawn : Rows(frame)) {
            EXPECT_GE(drawn.row, 1);
            const bool status = drawn.text.rfind("\x1b[7m", 0) == 0;  // in reverse video
            if (status) statusRow = drawn.row;
            if (size.columns >= ScreenColumns && drawn.row <= size.previewRows && !status) {
                ++preview;
                EXPECT_EQ(DrawnWidth(drawn.text), ScreenColumns);
            } else if (DrawnWidth(drawn.text) > 0) {
                // Beyond the board's cells the last row holds only the status, never the last column.
                if (!status) {
                    EXPECT_LE(drawn.row, std::max<int>(1, size.rows - 1)) << drawn.text;
                }
                EXPECT_LE(drawn.row, size.rows);
                EXPECT_LT(DrawnWidth(drawn.text), size.columns) << drawn.text;
            }
        }
        EXPECT_EQ(preview, size.previewRows);
        EXPECT_EQ(statusRow, size.statusRow) << frame;
    }
    // The findings of --check sit under the status row, the status row counts them.
    const std::string frame = ComposeWatchFrame({options, "t.frm", {32, 100}});
    EXPECT_NE(frame.find(" t.frm - saved 09:05:00 - 1 error, 1 warning - f: findings - q ends "), std::string::npos)
        << frame;
    EXPECT_NE(frame.find("\x1b[27;1H\x1b[0m" + options.templatePath + ":2:13: warning: \"@NAEM(\" is no macro"),
              std::string::npos)
        << frame;
}

// A terminal too small for the board says what it lacks; the findings page shows the findings in
// place of the preview, which a terminal of 25 rows has no room for beside it.
TEST(WatchFrame, SaysWhatASmallTerminalLacksAndShowsTheFindingsOnTheirPage) {
    TemporaryFolder temporary;
    WatchOptions options;
    options.templatePath = WriteTemplate(temporary, CrLf({"[HEADER_BEGIN]", "@NAEM(20)", "[USER]", "[HEADER_END]"}));
    options.clock = FixedClock;
    const auto text = [&](TerminalSize size, bool page = false) {
        WatchFrameInput input{options, "t.frm", size};
        input.findingsPage = page;
        return ComposeWatchFrame(input);
    };
    EXPECT_NE(text({24, 80}).find(
                  "\x1b[24;1H\x1b[7m t.frm - 0 errors, 1 warning - rows 24-25 hidden, needs 25 rows - q ends "),
              std::string::npos);
    EXPECT_NE(text({20, 79}).find("\x1b[1;1H\x1b[0mThe preview needs 80x25; this terminal is 79x20."),
              std::string::npos);
    EXPECT_EQ(text({25, 80}).find("hidden"), std::string::npos);
    const std::string page = text({25, 80}, true);
    EXPECT_NE(page.find("\x1b[1;1H\x1b[7m t.frm - saved 09:05:00 - 0 errors, 1 warning - f: preview - q ends "),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("\x1b[2;1H\x1b[0m" + options.templatePath + ":2:1: warning: \"@NAEM(\""), std::string::npos);
}

// Each finding wraps at the terminal's width, its further rows indented; those that do not fit
// whole are counted on the last row. The status shows when the file itself was last changed.
TEST(WatchFrame, WrapsTheFindingsAndCountsThoseLeftOut) {
    TemporaryFolder temporary;
    WatchOptions options;
    options.templatePath = WriteTemplate(temporary, CrLf({"[HEADER_BEGIN]", "@NAEM(1)", "@NAEM(2)", "@NAEM(3)",
                                                          "@NAEM(4)", "@NAEM(5)", "[USER]", "[HEADER_END]"}));
    options.clock = FixedClock;
    std::vector<std::string> all;
    for (const Diagnostic& d : CheckTemplate(ReadWholeFile(options.templatePath), FixedClock))
        all.push_back(FormatDiagnostic(options.templatePath, d));
    ASSERT_EQ(all.size(), 5u);
    const uint16_t columns = 61;
    struct Case {
        uint16_t rows;  // the terminal's; the findings page has rows - 2 for the findings
        size_t whole;   // findings shown whole
    };
    // Each finding takes 3 or 4 rows of 60 characters.
    const size_t tall = (all[0].size() + 59) / 60;
    for (const Case c : {Case{2, 0}, Case{3, 0}, Case{static_cast<uint16_t>(tall + 3), 1},
                         Case{static_cast<uint16_t>(2 * tall + 3), 2}, Case{200, 5}}) {
        SCOPED_TRACE(c.rows);
        WatchFrameInput input{options, "t.frm", {c.rows, columns}};
        input.findingsPage = true;
        const std::string frame = ComposeWatchFrame(input);
        std::vector<std::string> shown;
        for (const Drawn& drawn : Rows(frame)) {
            const std::string text = std::regex_replace(drawn.text, std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");
            if (drawn.row < 2 || text.empty()) continue;
            EXPECT_LE(drawn.row, c.rows - 1);
            EXPECT_LT(DrawnWidth(text), columns) << text;
            if (text.starts_with("  ")) {
                ASSERT_FALSE(shown.empty());
                shown.back() += " " + text.substr(2);
            } else {
                shown.push_back(text);
            }
        }
        const std::string more = "... and " + std::to_string(5 - c.whole) + " more: quorvin-render --check ";
        if (c.whole < 5 && c.rows > 2) {
            ASSERT_FALSE(shown.empty());
            EXPECT_TRUE(shown.back().starts_with(more)) << shown.back();
            shown.pop_back();
        }
        ASSERT_EQ(shown.size(), c.whole) << frame;
        for (size_t i = 0; i < c.whole; ++i) EXPECT_EQ(shown[i], all[i]);
        EXPECT_NE(frame.find(" t.frm - saved 09:05:00 - "), std::string::npos);
    }
}

// The default name missing but saved in other letters, as DOS saves it: the finding says what to do.
TEST(WatchFrame, DefaultNameInOtherLettersGetsTheHint) {
    TemporaryFolder temporary;
    std::ofstream(temporary.Path() / "QUORVIN.FRM", std::ios::binary)
        << CrLf({"[HEADER_BEGIN]", "[USER]", "[HEADER_END]"});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(temporary.Path());
    WatchOptions options;
    options.templatePath = "quorvin.frm";
    options.clock = FixedClock;
    WatchFrameInput input{options, "quorvin.frm", {30, 250}};
    input.findingsPage = true;
    const std::string page = ComposeWatchFrame(input);
    std::filesystem::current_path(before);
    EXPECT_NE(page.find("quorvin.frm: error: cannot read the template: No such file or directory; the board shows "
                        "\"Runtime error 002\" and exits with 2; \"QUORVIN.FRM\" is here, but the board opens "
                        "\"quorvin.frm\" in small letters only: name the file quorvin.frm [read]"),
              std::string::npos)
        << page;
}

// A plain row that fills all 80 columns of an 80-column terminal is not cleared after: the
// cursor stays on its last cell, which a clear would erase. Shorter rows, and any row of a wider
// terminal, are cleared to the row's end.
TEST(WatchFrame, KeepsTheLastCellOfAFullPlainRow) {
    TemporaryFolder temporary;
    WatchOptions options;
    options.templatePath =
        WriteTemplate(temporary, CrLf({"[HEADER_BEGIN]", std::string(80, 'f'), "short", "[USER]", "[HEADER_END]"}));
    options.clock = FixedClock;
    for (const uint16_t columns : {uint16_t{80}, uint16_t{100}}) {
        SCOPED_TRACE(columns);
        WatchFrameInput input{options, "t.frm", {30, columns}};
        input.mode = PresentationMode::PlainText;
        int seen = 0;
        for (const Drawn& drawn : Rows(ComposeWatchFrame(input))) {
            const bool full = drawn.text.starts_with(std::string(80, 'f'));
            if (!full && !drawn.text.starts_with("short")) continue;
            ++seen;
            EXPECT_EQ(drawn.text.ends_with("\x1b[K"), !full || columns > 80) << drawn.text;
        }
        EXPECT_EQ(seen, 2);
    }
}

// --terminal: the preview is that terminal's screen, its rows only, in its palette, with the
// profile named in the status; the status row takes the row under a 24-row screen.
TEST(WatchFrame, DrawsTheCallersTerminalChosen) {
    TemporaryFolder temporary;
    WatchOptions options;
    options.templatePath = WriteTemplate(
        temporary, CrLf({"[HEADER_BEGIN]", std::string(80, 'x'), "next", "\x1b[31mred", "[USER]", "[HEADER_END]"}));
    options.clock = FixedClock;
    struct TerminalCase {
        TerminalKind terminal;
        std::string_view named;  // in the status, after the file's name
        int previewRows;         // at 25x80
        int statusRow;           // at 25x80; 0: only in the title
        int nextRow;             // where "next" lands: under a blank row where column 80 wraps at once
        std::string_view red;    // SGR 31 in the terminal's palette
    };
    for (const TerminalCase c : {TerminalCase{TerminalKind::Board, "", 25, 0, 7, "38;2;170;0;0"},
                                 {TerminalKind::Syncterm, " on syncterm", 24, 25, 7, "38;2;168;0;0"},
                                 {TerminalKind::Syncterm25, " on syncterm-25", 25, 0, 7, "38;2;168;0;0"},
                                 {TerminalKind::Putty, " on putty", 24, 25, 6, "38;2;187;0;0"},
                                 {TerminalKind::Xterm, " on xterm", 24, 25, 6, "38;2;205;0;0"},
                                 {TerminalKind::Vte, " on vte", 24, 25, 6, "38;2;192;0;0"},
                                 {TerminalKind::Ftelnet, " on ftelnet", 25, 0, 7, "38;2;168;0;0"}}) {
        SCOPED_TRACE(std::string(ProfileOf(c.terminal).name));
        options.terminal = c.terminal;
        const std::string frame = ComposeWatchFrame({options, "t.frm", WholeBoardSize});
        EXPECT_NE(Title(frame).find(" t.frm" + std::string(c.named) + " - saved 09:05:00 - "), std::string::npos)
            << Title(frame);
        int preview = 0;
        int statusRow = 0;
        int nextRow = 0;
        for (const Drawn& drawn : Rows(frame)) {
            if (drawn.text.starts_with("\x1b[7m")) {
                statusRow = drawn.row;
                EXPECT_TRUE(drawn.text.starts_with("\x1b[7m t.frm" + std::string(c.named) + " - ")) << drawn.text;
                continue;
            }
            if (DrawnWidth(drawn.text) == 0) continue;  // the end of the findings, none here
            ++preview;
            EXPECT_EQ(DrawnWidth(drawn.text), ScreenColumns);
            if (drawn.text.find("next") != std::string::npos) nextRow = drawn.row;
            if (drawn.text.find("red") != std::string::npos) {
                EXPECT_NE(drawn.text.find(c.red), std::string::npos) << drawn.text;
            }
        }
        EXPECT_EQ(preview, c.previewRows);
        EXPECT_EQ(statusRow, c.statusRow);
        EXPECT_EQ(nextRow, c.nextRow);
        // A terminal one row short of the screen shows the rows that fit over its status row.
        const std::string shorter =
            ComposeWatchFrame({options, "t.frm", {static_cast<uint16_t>(c.previewRows - 1), 80}});
        const std::string last = std::to_string(c.previewRows);
        EXPECT_NE(shorter.find(" - rows " + std::to_string(c.previewRows - 1) + "-" + last + " hidden, needs " + last +
                               " rows"),
                  std::string::npos);
    }
}
