#pragma once
// How a screen is shown on standard output, from what it is and from the environment: colour
// depth by COLORTERM, plain text by NO_COLOR or TERM=dumb, and a note when the terminal is
// smaller than the screen. Only the presentation depends on it, never the preview.

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/presenter.h"

struct TerminalEnvironment {
    bool isTerminal = false;
    std::string_view colorTerm;  // COLORTERM; unset reads as empty
    std::string_view noColor;    // NO_COLOR
    std::string_view term;       // TERM
    uint16_t columns = 0;        // the window size; 0 when unknown
    uint16_t rows = 0;
};

struct TerminalPresentation {
    bool isTerminal = false;
    PresentationMode mode = PresentationMode::PlainText;
    // The colour frame the terminal shows, whatever NO_COLOR says: Terminal or Terminal16
    // (Terminal off a terminal).
    PresentationMode colourMode = PresentationMode::Terminal;
    std::string sizeNote;  // one line for standard error, with its line end; empty when the screen fits
};

// Plain text off a terminal, or on one with NO_COLOR non-empty or TERM=dumb; else 24-bit colour
// when COLORTERM is truecolor or 24bit, the 16 standard colours otherwise.
TerminalPresentation ChoosePresentation(const TerminalEnvironment& environment, std::string_view programName);
// The environment of the running process for `descriptor`.
TerminalEnvironment ReadTerminalEnvironment(int descriptor);
