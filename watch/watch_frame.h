#pragma once
// One frame of the watch mode: the preview's rows first (the board's 25, or the rows of the
// caller's terminal chosen), then a status row and the diagnostics of --check where the terminal
// has rows for them, drawn by positioning every row so that the terminal never scrolls. The status
// also goes to the window title, so that a terminal of 25 rows shows the whole board and still
// tells what was found; a key shows the findings in its place.

#include <cstdint>
#include <optional>
#include <string>

#include "run/caller_day.h"
#include "run/clock_values.h"
#include "terminal/presenter.h"
#include "terminal/terminal_profiles.h"

struct WatchOptions {
    std::string templatePath;                     // a file; standard input cannot be watched
    std::optional<ClockReading> clock;            // empty: the system clock of each frame's moment
    TerminalKind terminal = TerminalKind::Board;  // --terminal: whose drawing of the stream to show
};

struct TerminalSize {
    uint16_t rows;
    uint16_t columns;
};

struct WatchFrameInput {
    const WatchOptions& options;
    std::string name;  // the template's file name, for the status row
    TerminalSize size;
    PresentationMode mode = PresentationMode::Terminal;  // as the preview would show it in this terminal
    const CallerDay* callers = nullptr;                  // nullptr: the sample callers
    bool findingsPage = false;  // the status and the findings in place of the preview (FindingsKey)
};

// The whole frame as one write: the template is read once, previewed and checked from the same bytes.
std::string ComposeWatchFrame(const WatchFrameInput& input);

// The text ending every status row, which a reader can wait for.
inline constexpr std::string_view WatchStatusEnd = "q ends ";
// The key that swaps the preview and the page of findings.
inline constexpr char FindingsKey = 'f';
// The smallest terminal that shows the board's 25 rows whole.
inline constexpr TerminalSize WholeBoardSize = {25, 80};
