/*
 * Splits the choice in two: ReadTerminalEnvironment gathers the facts from the descriptor, the
 * environment variables and the window size, and ChoosePresentation decides from those values
 * alone. Off a terminal both return early with their defaults, which mean plain text and no size
 * note.
 */
#include "process/terminal_presentation.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "terminal/console.h"

namespace {
constexpr std::string_view TrueColourNames[] = {"truecolor", "24bit"};
constexpr std::string_view DumbTerminal = "dumb";

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    // The view points into the environment itself, so it holds only until that variable is
    // changed.
    return value == nullptr ? std::string_view() : std::string_view(value);
}
}  // namespace

TerminalPresentation ChoosePresentation(const TerminalEnvironment& environment, std::string_view programName) {
    TerminalPresentation presentation;
    presentation.isTerminal = environment.isTerminal;
    if (!environment.isTerminal) return presentation;
    presentation.colourMode = PresentationMode::Terminal16;
    for (std::string_view name : TrueColourNames)
        if (environment.colorTerm == name) presentation.colourMode = PresentationMode::Terminal;
    // `mode` starts as plain text and is raised only here; an empty NO_COLOR counts as unset, and
    // `colourMode` keeps its depth either way.
    if (environment.noColor.empty() && environment.term != DumbTerminal) presentation.mode = presentation.colourMode;
    // A size of 0 is unknown and draws no note. A window of 80x24 is low but not narrow, so the
    // note says only that the top scrolls away.
    const bool narrow = environment.columns != 0 && environment.columns < ScreenColumns;
    const bool low = environment.rows != 0 && environment.rows < ScreenRows;
    if (narrow || low) {
        presentation.sizeNote = std::string(programName) + ": the terminal is " + std::to_string(environment.columns) +
                                "x" + std::to_string(environment.rows) + ", smaller than the 80x25 screen; " +
                                (narrow && low ? "its rows wrap and its top scrolls away"
                                 : narrow      ? "its rows wrap"
                                               : "its top scrolls away") +
                                "\n";
    }
    return presentation;
}

TerminalEnvironment ReadTerminalEnvironment(int descriptor) {
    TerminalEnvironment environment;
    environment.isTerminal = isatty(descriptor) != 0;
    if (!environment.isTerminal) return environment;
    environment.colorTerm = Variable("COLORTERM");
    environment.noColor = Variable("NO_COLOR");
    environment.term = Variable("TERM");
    struct winsize size {};
    if (ioctl(descriptor, TIOCGWINSZ, &size) == 0) {
        environment.columns = size.ws_col;
        environment.rows = size.ws_row;
    }
    return environment;
}
