#pragma once
// One run's terminal: the console and what the ANSI writer and the interpreter keep between
// characters and lines. Plain records; the writer and the interpreter act on them.

#include <cstdint>

#include "terminal/console.h"
#include "text/short_text.h"

struct GraphicsState {
    bool boldOn = false;
    bool blinkOn = false;
    bool resetSeen = false;         // per sequence: parameter 0 came
    bool attributeChanged = false;  // per sequence: 0, 2, 5, 30-37 or 40-47 came
    bool foregroundGiven = false;   // per sequence: 30-37 came
    bool backgroundGiven = false;   // per sequence: 40-47 came
    int16_t currentForeground = 0;
};

// Where "ESC[s" saved the cursor; 0 before any save, which a restore cannot reach.
struct SavedCursor {
    int16_t column = 0;
    int16_t row = 0;
};

enum class CollectorState : uint8_t {
    Idle,         // characters go to the console
    AfterEscape,  // the previous character was ESC, so "[" must follow
    Collecting,   // up to a final character of the interpreter, or a carriage return
};

struct EscapeCollector {
    CollectorState state = CollectorState::Idle;
    ShortText sequence;  // from the "[" to the final character; the ESC is never stored
};

struct Terminal {
    Console console;
    GraphicsState graphics;
    SavedCursor savedCursor;
    EscapeCollector collector;  // outlives a line, so that a sequence may span lines
};
