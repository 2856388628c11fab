#include "watch/watch_frame.h"

#include <algorithm>
#include <vector>

#include "check/check_command.h"
#include "check/template_check.h"
#include "text/utf8.h"

namespace {
constexpr uint16_t PreviewRows = ScreenRows;
constexpr std::string_view ResetAttributes = "\x1b[0m";
constexpr std::string_view ClearToRowEnd = "\x1b[K";
constexpr std::string_view ClearToScreenEnd = "\x1b[J";
constexpr std::string_view Reverse = "\x1b[7m";

std::string MoveTo(uint16_t row) { return "\x1b[" + std::to_string(row) + ";1H"; }

// At most `columns` characters of UTF-8 text; controls (C1 too) and invalid bytes show as "?".
std::string Clipped(std::string_view text, uint16_t columns) {
    const std::string shown = ShownText(text);
    std::string out;
    uint16_t used = 0;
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

std::vector<std::string> PresentedRows(const std::string& presented) {
    std::vector<std::string> rows;
    size_t from = 0;
    while (rows.size() < PreviewRows) {
        const size_t end = presented.find('\n', from);
        if (end == std::string::npos) break;
        rows.push_back(presented.substr(from, end - from));
        from = end + 1;
    }
    return rows;
}
}  // namespace

std::string ComposeWatchFrame(const WatchFrameInput& input) {
    const RenderOptions& options = input.options;
    std::string error;
    // Only a file: a pipe or a device would keep the mode waiting on it instead of on its keys.
    const std::optional<std::string> bytes = ReadTemplateBytes(options.templatePath, error, TemplateKinds::FileOnly);
    const ClockReading clock = GivenClockOrNow(options.clock);

    RunInput run;
    if (bytes) run.templateBytes = *bytes;
    else if (error == NotAFileReason) run.templateBytes = std::string_view();
    else run.templatePath = options.templatePath.c_str();  // the board's own screen for a missing file
    run.clock = clock;
    run.mode = input.mode;
    run.callers = input.callers;
    RunRecord record;  // the checks read the preview's own run instead of making it again
    const RunOutput output = RunQuorvin(run, record);

    std::vector<std::string> findings;
    size_t errors = 0;
    size_t warnings = 0;
    if (bytes) {
        for (const Diagnostic& diagnostic : CheckTemplate(*bytes, clock, input.callers, &record)) {
            findings.push_back(FormatDiagnostic(options.templatePath, diagnostic));
            errors += diagnostic.severity == Severity::Error;
            warnings += diagnostic.severity == Severity::Warning;
        }
    } else {
        findings.push_back(options.templatePath + ": error: cannot read the template: " + error);
        ++errors;
    }

    const TerminalSize size = input.size;
    const uint16_t shownRows = static_cast<uint16_t>(std::min<int>(PreviewRows, std::max(0, size.rows - 2)));
    const uint16_t textColumns = static_cast<uint16_t>(std::max(1, size.columns - 1));
    std::string frame;
    if (size.columns >= ScreenColumns) {
        const std::vector<std::string> rows = PresentedRows(output.presented);
        for (uint16_t row = 1; row <= shownRows && row <= rows.size(); ++row) {
            frame += MoveTo(row) + rows[row - 1u];
            // A row that ends in the last column must not be cleared after: that would erase its
            // last cell. Colour rows are 80 cells wide; plain rows lose their trailing blanks.
            const bool plain = input.mode == PresentationMode::PlainText;
            if (size.columns > ScreenColumns || (plain && Width(rows[row - 1u]) < ScreenColumns)) {
                frame += ClearToRowEnd;
            }
        }
    } else {
        for (uint16_t row = 1; row <= shownRows; ++row)
            frame += MoveTo(row) + std::string(ResetAttributes) + std::string(ClearToRowEnd);
        if (shownRows > 0) frame += MoveTo(1) + Clipped("The preview needs a terminal of 80 columns.", textColumns);
    }

    const uint16_t statusRow = static_cast<uint16_t>(shownRows + 1);
    uint16_t row = static_cast<uint16_t>(statusRow + 1);
    const size_t room = size.rows > row ? static_cast<size_t>(size.rows - row) : 0;  // the last row stays empty
    for (size_t i = 0; i < findings.size() && i < room; ++i, ++row) {
        const bool last = i + 1 == room && findings.size() > room;
        const std::string text = last ? "... and " + std::to_string(findings.size() - i) +
                                            " more: quorvin-render --check " + options.templatePath
                                      : findings[i];
        frame += MoveTo(row) + std::string(ResetAttributes) + Clipped(text, textColumns) + std::string(ClearToRowEnd);
    }
    frame += MoveTo(row) + std::string(ResetAttributes) + std::string(ClearToScreenEnd);

    std::string status = " " + input.name + " - saved " + input.savedAt + " - ";
    auto count = [](size_t n, std::string_view what) {
        return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
    };
    status += findings.empty() ? "no findings" : count(errors, "error") + ", " + count(warnings, "warning");
    if (output.exitCode != 0) status += " - exit " + std::to_string(output.exitCode);
    status += " - ";
    status += WatchStatusEnd;
    frame += MoveTo(statusRow) + std::string(Reverse) + Clipped(status, textColumns) + std::string(ResetAttributes) +
             std::string(ClearToRowEnd);
    return frame;
}
