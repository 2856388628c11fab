#include "watch/watch_frame.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "check/template_check.h"
#include "process/process_io.h"
#include "process/tool_input.h"
#include "run/program_run.h"
#include "terminal/caller_terminal.h"
#include "text/utf8.h"

namespace {
constexpr std::string_view ResetAttributes = "\x1b[0m";
constexpr std::string_view ClearToRowEnd = "\x1b[K";
constexpr std::string_view ClearToScreenEnd = "\x1b[J";
constexpr std::string_view Reverse = "\x1b[7m";
constexpr std::string_view TitleStart = "\x1b]2;";
constexpr std::string_view TitleEnd = "\x07";
constexpr std::string_view ContinuationIndent = "  ";

std::string MoveTo(uint16_t row) { return "\x1b[" + std::to_string(row) + ";1H"; }

// At most `columns` characters of UTF-8 text; controls (C1 too) and invalid bytes show as "?".
std::string Clipped(std::string_view text, size_t columns) {
    const std::string shown = TerminalSafeText(text);
    std::string out;
    size_t used = 0;
    for (const char ch : shown) {
        if ((static_cast<uint8_t>(ch) & 0xC0) != 0x80) {
            if (used == columns) break;
            ++used;
        }
        out += ch;
    }
    return out;
}

// Characters of UTF-8 text without escape sequences.
size_t Width(std::string_view text) {
    size_t width = 0;
    for (const char ch : text) width += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
    return width;
}

// The first `count` rows of a presented screen.
std::vector<std::string> PresentedRows(const std::string& presented, uint16_t count) {
    std::vector<std::string> rows;
    size_t from = 0;
    while (rows.size() < count) {
        const size_t end = presented.find('\n', from);
        if (end == std::string::npos) break;
        rows.push_back(presented.substr(from, end - from));
        from = end + 1;
    }
    return rows;
}

// Where the parts of a frame go: the preview first, the status row and the findings after it.
struct FrameLayout {
    uint16_t previewRows = 0;  // 0: no preview (the findings page, or too narrow a terminal)
    bool tooNarrow = false;    // a notice row in place of the preview
    uint16_t statusRow = 0;    // 0: no room; the window title still shows the status
    uint16_t firstFinding = 0;
    size_t findingRows = 0;  // the last row stays empty
};

// `screenRows`: the rows of the screen previewed, the board's 25 or a caller's terminal's.
FrameLayout LayOut(TerminalSize size, bool findingsPage, uint16_t screenRows) {
    FrameLayout layout;
    if (!findingsPage) {
        layout.tooNarrow = size.columns < ScreenColumns;
        const int fit = size.rows >= screenRows ? screenRows : std::max(0, size.rows - 1);
        layout.previewRows = layout.tooNarrow ? 0 : static_cast<uint16_t>(fit);
    }
    const int used = layout.tooNarrow ? std::min<int>(1, std::max(0, size.rows - 2)) : layout.previewRows;
    if (used < size.rows) layout.statusRow = static_cast<uint16_t>(used + 1);
    layout.firstFinding = static_cast<uint16_t>(layout.statusRow + 1);
    if (layout.statusRow > 0 && size.rows > layout.firstFinding)
        layout.findingRows = static_cast<size_t>(size.rows - layout.firstFinding);
    return layout;
}

struct Findings {
    std::vector<std::string> lines;
    size_t errors = 0;
    size_t warnings = 0;
};

// "HH:MM:SS" of the file's last change in local time, empty when it has none to give.
std::string ModifiedAt(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    std::tm local{};
    if (localtime_r(&status.st_mtime, &local) == nullptr) return {};
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// The status row: the file (and the caller's terminal it is drawn as), when it was last saved (the file's own time),
// what --check found, the exit code of a stop, the keys. A terminal that hides some of the board's rows says so instead
// of the time and the keys, which the window title still shows.
std::string StatusText(const WatchFrameInput& input, const Findings& findings, int exitCode, bool hidingRows) {
    auto count = [](size_t n, std::string_view what) {
        return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
    };
    const std::string savedAt = hidingRows ? "" : ModifiedAt(input.options.templatePath);
    const TerminalKind terminal = input.options.terminal;
    std::string status = " " + input.name;
    if (terminal != TerminalKind::Board) status += " on " + std::string(ProfileOf(terminal).name);
    status += (savedAt.empty() ? "" : " - saved " + savedAt) + " - ";
    status += findings.lines.empty() ? "no findings"
                                     : count(findings.errors, "error") + ", " + count(findings.warnings, "warning");
    if (exitCode != 0) status += " - exit " + std::to_string(exitCode);
    if (input.findingsPage) status += " - f: preview";
    else if (!findings.lines.empty() && !hidingRows) status += " - f: findings";
    return status + " - " + std::string(WatchStatusEnd);
}

std::string HiddenRowsNote(const FrameLayout& layout, uint16_t screenRows) {
    const std::string rows = std::to_string(screenRows);
    return " - rows " + std::to_string(layout.previewRows + 1) + "-" + rows + " hidden, needs " + rows + " rows";
}

std::string PreviewPart(const WatchFrameInput& input, const FrameLayout& layout, const std::string& presented,
                        uint16_t screenRows) {
    const TerminalSize size = input.size;
    std::string frame;
    if (layout.tooNarrow && layout.statusRow > 1) {
        frame += MoveTo(1) + std::string(ResetAttributes) +
                 Clipped("The preview needs 80x25; this terminal is " + std::to_string(size.columns) + "x" +
                             std::to_string(size.rows) + ".",
                         static_cast<size_t>(std::max(1, size.columns - 1))) +
                 std::string(ClearToRowEnd);
    }
    const std::vector<std::string> rows = PresentedRows(presented, screenRows);
    for (uint16_t row = 1; row <= layout.previewRows && row <= rows.size(); ++row) {
        frame += MoveTo(row) + rows[row - 1u];
        // A row that ends in the last column must not be cleared after: that would erase its
        // last cell. Colour rows are 80 cells wide; plain rows lose their trailing blanks.
        const bool plain = input.mode == PresentationMode::PlainText;
        if (size.columns > ScreenColumns || (plain && Width(rows[row - 1u]) < ScreenColumns)) frame += ClearToRowEnd;
    }
    return frame;
}

// A finding in rows of at most `columns` characters, each broken after the last blank that fits
// (or at `columns` in a word that long); the rows after the first indented, so that each finding
// stands apart. Controls (C1 too) and invalid bytes show as "?".
std::vector<std::string> Wrapped(std::string_view text, size_t columns) {
    const std::string shown = TerminalSafeText(text);
    const std::string indent = columns > 2 * ContinuationIndent.size() ? std::string(ContinuationIndent) : "";
    std::vector<std::string> rows;
    for (size_t from = 0; from < shown.size();) {
        const std::string lead = rows.empty() ? "" : indent;
        const size_t fits = columns - lead.size();
        size_t at = from;
        size_t blank = std::string::npos;  // the last blank of the row
        for (size_t used = 0; at < shown.size() && used < fits; ++used) {
            if (shown[at] == ' ') blank = at;
            ++at;
            while (at < shown.size() && (static_cast<uint8_t>(shown[at]) & 0xC0) == 0x80) ++at;
        }
        size_t end = at;
        size_t next = at;
        if (at < shown.size() && shown[at] == ' ') {
            next = at + 1;
        } else if (at < shown.size() && blank != std::string::npos && blank > from) {
            end = blank;
            next = blank + 1;
        }
        rows.push_back(lead + shown.substr(from, end - from));
        from = next;
    }
    return rows;
}

// The findings wrapped into their rows; when they do not all fit, the last row counts those left out.
std::string FindingsPart(const WatchFrameInput& input, const FrameLayout& layout, const Findings& findings) {
    const size_t textColumns = static_cast<size_t>(std::max(1, input.size.columns - 1));
    const size_t room = layout.findingRows;
    std::vector<std::string> rows;
    size_t shown = 0;
    for (; shown < findings.lines.size(); ++shown) {
        const bool lastFinding = shown + 1 == findings.lines.size();
        const size_t limit = lastFinding ? room : room - std::min<size_t>(room, 1);
        std::vector<std::string> own = Wrapped(findings.lines[shown], textColumns);
        // A finding taller than the whole room shows what fits of it.
        if (rows.empty() && own.size() > limit) own.resize(limit);
        if (own.empty() || rows.size() + own.size() > limit) break;
        rows.insert(rows.end(), own.begin(), own.end());
    }
    if (shown < findings.lines.size() && rows.size() < room)
        rows.push_back(Clipped("... and " + std::to_string(findings.lines.size() - shown) +
                                   " more: quorvin-render --check " + input.options.templatePath,
                               textColumns));
    uint16_t row = layout.firstFinding;
    std::string frame;
    for (const std::string& text : rows)
        frame += MoveTo(row++) + std::string(ResetAttributes) + text + std::string(ClearToRowEnd);
    if (layout.statusRow > 0) frame += MoveTo(row) + std::string(ResetAttributes) + std::string(ClearToScreenEnd);
    return frame;
}

// The preview as the board shows it, or as the caller's terminal chosen draws the run's stream.
struct WatchPreview {
    RunOutput output;
    uint16_t rows = ScreenRows;
};

WatchPreview PreviewRun(const WatchFrameInput& input, RunInput& run, RunRecord& record) {
    const TerminalKind terminal = input.options.terminal;
    run.keepStream = terminal != TerminalKind::Board;
    WatchPreview preview{RunQuorvin(run, record)};
    if (terminal == TerminalKind::Board) return preview;
    const TerminalProfile& profile = ProfileOf(terminal);
    const CallerScreen shown = DrawCallerScreen(preview.output.stream, profile);
    preview.output.presented = PresentCallerScreen(shown, profile, input.mode);
    preview.rows = shown.rows;
    return preview;
}

// The checks of the template read, or the read check's one finding, with the stop the preview's
// own run made for the file it could not read.
std::vector<Diagnostic> FindingsOf(const std::string& path, const std::optional<std::string>& bytes,
                                   const TemplateReadError& error, const RunRecord& record, const CallerDay* callers,
                                   const ClockReading& clock) {
    CheckInput checks;
    checks.clock = clock;
    checks.callers = callers;
    if (bytes) {
        checks.preview = &record;
        return CheckTemplate(*bytes, checks);
    }
    uint8_t code = 0;
    for (const RunEvent& event : record.events)
        if (event.kind == RunEventKind::RunTimeStop && event.line < 1) code = static_cast<uint8_t>(event.value);
    const std::string hint = OtherCaseHint(path);
    checks.unread = ReadFailure{error.reason, code, hint, 0};
    return CheckTemplate({}, checks);
}

// The findings as the frame shows them: each one's line, and the errors and warnings counted.
Findings CountedFindings(const std::string& path, const std::vector<Diagnostic>& diagnostics) {
    Findings findings;
    for (const Diagnostic& diagnostic : diagnostics) {
        findings.lines.push_back(FormatDiagnostic(path, diagnostic));
        findings.errors += diagnostic.severity == Severity::Error;
        findings.warnings += diagnostic.severity == Severity::Warning;
    }
    return findings;
}
}  // namespace

std::string ComposeWatchFrame(const WatchFrameInput& input) {
    const WatchOptions& options = input.options;
    TemplateReadError error;
    // Only a file: a pipe or a device would keep the mode waiting on it instead of on its keys.
    const std::optional<std::string> bytes = ReadTemplateBytes(options.templatePath, error, TemplateKinds::FileOnly);
    const ClockReading clock = GivenClockOrNow(options.clock);

    RunInput run;
    if (bytes) run.templateBytes = *bytes;
    else if (error.reason == NotAFileReason) run.templateBytes = std::string_view();
    else run.templatePath = options.templatePath.c_str();  // the board's own screen for a missing file
    run.clock = clock;
    run.mode = input.mode;
    run.callers = input.callers;
    RunRecord record;  // the checks read the preview's own run instead of making it again
    record.keepsExpansions = true;
    const WatchPreview preview = PreviewRun(input, run, record);
    const Findings findings = CountedFindings(
        options.templatePath, FindingsOf(options.templatePath, bytes, error, record, input.callers, clock));
    const uint8_t exitCode = preview.output.exitCode;

    const FrameLayout layout = LayOut(input.size, input.findingsPage, preview.rows);
    const bool hidingRows = !input.findingsPage && !layout.tooNarrow && layout.previewRows < preview.rows;
    std::string status = StatusText(input, findings, exitCode, false);
    std::string frame = std::string(TitleStart) + Clipped("quorvin-render:" + status, 200) + std::string(TitleEnd);
    if (hidingRows) {
        status = StatusText(input, findings, exitCode, true);
        status.insert(status.size() - WatchStatusEnd.size() - 3, HiddenRowsNote(layout, preview.rows));
    }
    // What a larger frame, or the other page, left on the screen goes.
    if (layout.previewRows < preview.rows) frame += std::string(ResetAttributes) + "\x1b[2J";
    frame += PreviewPart(input, layout, preview.output.presented, preview.rows) + FindingsPart(input, layout, findings);
    if (layout.statusRow > 0) {
        frame += MoveTo(layout.statusRow) + std::string(Reverse) +
                 Clipped(status, static_cast<size_t>(std::max(1, input.size.columns - 1))) +
                 std::string(ResetAttributes) + std::string(ClearToRowEnd);
    }
    return frame;
}
