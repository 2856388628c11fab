// How standard output shows the screen: colour depth, plain text on request, the size note.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/terminal_presentation.h"

// Plain text wins for a pipe, a non-empty NO_COLOR or TERM=dumb. Otherwise a COLORTERM of exactly
// truecolor or 24bit gives Terminal, and other values give Terminal16.
TEST(TerminalPresentation, FromTheEnvironment) {
    struct EnvironmentCase {
        const char* name;
        // In order: whether output is a terminal, COLORTERM, NO_COLOR, TERM, then the window's
        // columns and rows.
        TerminalEnvironment environment;
        PresentationMode mode;
        // The defaults let a case stop early, but fields are filled in order, so a case that sets
        // colourMode must spell out sizeNote too.
        std::string sizeNote = "";
        // Kept apart from mode: with NO_COLOR and truecolor the mode is PlainText while this is
        // Terminal. A pipe gets Terminal even without COLORTERM.
        PresentationMode colourMode = PresentationMode::Terminal16;
    };
    // Fewer than 80 columns makes rows wrap and fewer than 25 rows scrolls the top away; 79x10
    // reports both, in plain text too. A size of 0x0 counts as unknown.
    const std::vector<EnvironmentCase> cases = {
        {"a pipe is plain text whatever the environment",
         {false, "", "", "xterm", 0, 0},
         PresentationMode::PlainText,
         "",
         PresentationMode::Terminal},
        {"a pipe gets no size note",
         {false, "", "", "", 20, 5},
         PresentationMode::PlainText,
         "",
         PresentationMode::Terminal},
        {"COLORTERM=truecolor",
         {true, "truecolor", "", "xterm-256color", 80, 25},
         PresentationMode::Terminal,
         "",
         PresentationMode::Terminal},
        {"COLORTERM=24bit",
         {true, "24bit", "", "xterm", 120, 40},
         PresentationMode::Terminal,
         "",
         PresentationMode::Terminal},
        {"no COLORTERM: the 16 colours", {true, "", "", "xterm-256color", 80, 25}, PresentationMode::Terminal16},
        {"another COLORTERM: the 16 colours", {true, "yes", "", "linux", 80, 25}, PresentationMode::Terminal16},
        {"COLORTERM is matched exactly", {true, "TrueColor", "", "xterm", 80, 25}, PresentationMode::Terminal16},
        {"NO_COLOR set: plain text",
         {true, "truecolor", "1", "xterm", 80, 25},
         PresentationMode::PlainText,
         "",
         PresentationMode::Terminal},
        {"NO_COLOR empty counts as unset",
         {true, "truecolor", "", "xterm", 80, 25},
         PresentationMode::Terminal,
         "",
         PresentationMode::Terminal},
        {"TERM=dumb: plain text", {true, "", "", "dumb", 80, 25}, PresentationMode::PlainText},
        {"an unknown window size gets no note", {true, "", "", "xterm", 0, 0}, PresentationMode::Terminal16},
        {"70 columns",
         {true, "", "", "xterm", 70, 40},
         PresentationMode::Terminal16,
         "quorvin-output: the terminal is 70x40, smaller than the 80x25 screen; its rows wrap\n"},
        {"24 rows",
         {true, "24bit", "", "xterm", 80, 24},
         PresentationMode::Terminal,
         "quorvin-output: the terminal is 80x24, smaller than the 80x25 screen; its top scrolls away\n",
         PresentationMode::Terminal},
        {"both, in plain text",
         {true, "", "x", "xterm", 79, 10},
         PresentationMode::PlainText,
         "quorvin-output: the terminal is 79x10, smaller than the 80x25 screen; its rows wrap and its top scrolls "
         "away\n"},
    };
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The name passed here opens the size note.
        const TerminalPresentation presentation = ChoosePresentation(c.environment, "quorvin-output");
        EXPECT_EQ(presentation.isTerminal, c.environment.isTerminal);
        EXPECT_EQ(presentation.mode, c.mode);
        EXPECT_EQ(presentation.sizeNote, c.sizeNote);
        EXPECT_EQ(presentation.colourMode, c.colourMode);
    }
}
