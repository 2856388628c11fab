#pragma once
// One frame of the watch mode: the preview's 25 rows, a status row and the diagnostics of
// --check under it, drawn by positioning every row so that the terminal never scrolls.

#include <cstdint>
#include <string>

#include "run/caller_day.h"
#include "driver/render_options.h"

struct TerminalSize {
    uint16_t rows;
    uint16_t columns;
};

struct WatchFrameInput {
    const RenderOptions& options;
    std::string name;  // the template's file name, for the status row
    TerminalSize size;
    std::string savedAt;                                 // "HH:MM:SS" of the save that the frame shows
    PresentationMode mode = PresentationMode::Terminal;  // as the preview would show it in this terminal
    const CallerDay* callers = nullptr;                  // nullptr: the sample callers
};

// The whole frame as one write: the template is read once, previewed and checked from the same bytes.
std::string ComposeWatchFrame(const WatchFrameInput& input);

// The text ending every frame: the status row's end, which a reader can wait for.
inline constexpr std::string_view WatchStatusEnd = "q ends ";
