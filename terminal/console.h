#pragma once
// The 80x25 text screen a run draws on: cells of a glyph byte and an attribute byte, a cursor and
// a current attribute. It stands in for the DOS text screen and is presented at the end; it is
// also the run's standard output.

#include <array>
#include <cstdint>

#include "text/control_bytes.h"
#include "text/run_record.h"
#include "text/run_stop.h"
#include "text/short_text.h"

inline constexpr uint8_t ScreenColumns = 80;
inline constexpr uint8_t ScreenRows = 25;

// Bits 0-3 foreground, bits 4-6 background, bit 7 blink.
using TextAttribute = uint8_t;
inline constexpr TextAttribute ForegroundBits = 0x0F;
inline constexpr TextAttribute BackgroundBits = 0x70;
inline constexpr TextAttribute BlinkBit = 0x80;
inline constexpr int BackgroundShift = 4;
// A console colour above this asks ConsoleSetForeground for blinking.
inline constexpr uint8_t BrightestColour = 15;

constexpr uint8_t ForegroundOf(TextAttribute attribute) { return attribute & ForegroundBits; }
constexpr uint8_t BackgroundOf(TextAttribute attribute) {
    return static_cast<uint8_t>((attribute & BackgroundBits) >> BackgroundShift);
}
inline constexpr TextAttribute StartAttribute = 0x07;  // light grey on black
inline constexpr uint8_t BlankGlyph = 32;

// The bytes the console acts on instead of drawing them, of the board's ActedOnBytes: bell,
// backspace, line feed, carriage return. Every other byte, control codes included, is drawn as its glyph.
inline constexpr std::array<bool, 256> ConsoleControlCodes = [] {
    std::array<bool, 256> table{};
    for (const uint8_t ch :
         {ControlByte::Bell, ControlByte::Backspace, ControlByte::LineFeed, ControlByte::CarriageReturn})
        table[ch] = true;
    return table;
}();
// The highest of them: every byte above it is a glyph without a look at the table.
inline constexpr uint8_t LastConsoleControlCode = [] {
    uint8_t last = 0;
    for (size_t ch = 0; ch < ConsoleControlCodes.size(); ++ch) {
        if (ConsoleControlCodes[ch]) last = static_cast<uint8_t>(ch);
    }
    return last;
}();
constexpr bool IsConsoleControlCode(uint8_t ch) { return ch <= LastConsoleControlCode && ConsoleControlCodes[ch]; }
static_assert([] {
    for (size_t ch = 0; ch < ConsoleControlCodes.size(); ++ch)
        if (ConsoleControlCodes[ch] && !IsActedOnByte(static_cast<uint8_t>(ch))) return false;
    return true;
}());

struct ScreenCell {
    uint8_t glyph;
    TextAttribute attribute;
};

struct ConsoleScreen {
    ScreenCell cells[ScreenRows][ScreenColumns];
    uint8_t column;  // 1..80
    uint8_t row;     // 1..25
    TextAttribute attribute;
    bool bellRang;
};

// The screen as found at start: 2000 blanks in light grey on black, cursor at column 1, row 1.
inline constexpr ConsoleScreen StartScreen = [] {
    ConsoleScreen screen{};
    for (auto& row : screen.cells)
        for (ScreenCell& cell : row) cell = {BlankGlyph, StartAttribute};
    screen.column = 1;
    screen.row = 1;
    screen.attribute = StartAttribute;
    return screen;
}();

// One run's console: the screen, the wrap it owes, and the break key as this run sees it.
struct Console {
    ConsoleScreen screen = StartScreen;
    // Set by a wrap at column 80 until the next glyph (the line went on: Wrapped) or the next line
    // end (the line filled the row exactly: FilledRow); a move or a clearing forgets it.
    bool wrapPending = false;
    // The run's own break key: pressed just before this many further ConsoleWriteChar calls have
    // run, so that a test can break a run at a known point; 0 never.
    uint32_t breakCountdown = 0;
    RunRecord* record = nullptr;  // where the run notes what it did; nullptr notes nothing
    // How many characters of the ConsoleWriteChars or ConsoleNewLine call (or of a tab's blanks)
    // under way the console had written when the break key stopped it; 0 outside such a call.
    int32_t takenOfCall = 0;
    // The rows of screen.cells are kept as a ring: a scroll moves where row 1 lies instead of
    // the other 24 rows (a long template scrolls for every line it prints). ConsoleInOrder puts
    // them back in order; read the screen through it.
    uint8_t topRow = 0;
};

// The screen as it stands, its rows put in order.
const ConsoleScreen& ConsoleInOrder(Console& console);
void ConsoleOpen(Console& console);
// Break key: once the process-wide flag is raised (or the countdown runs out), the next
// ConsoleWriteChar acts on it, writes "^C" and a line end and ends the run with 255.
void ConsoleWriteChar(Console& console, uint8_t ch);
void ConsoleWriteText(Console& console, const ShortText& text);
// ConsoleWriteChar for each of `count` characters in turn.
void ConsoleWriteChars(Console& console, const uint8_t* chars, int32_t count);
// The same for characters known to hold none of the control codes: no run of glyphs is looked for.
void ConsoleWriteGlyphs(Console& console, const uint8_t* chars, int32_t count);
void ConsoleNewLine(Console& console);
// Text given to the console straight, and its line end when `lineEnd`, noted in the stream as
// such; the break key leaves the stream as far as the console took the text.
void ConsoleWriteNoted(Console& console, const ShortText& text, bool lineEnd);
void ConsoleClear(Console& console);
void ConsoleClearToEndOfLine(Console& console);
void ConsoleGoto(Console& console, uint8_t column, uint8_t row);
inline uint8_t ConsoleColumn(const Console& console) { return console.screen.column; }
inline uint8_t ConsoleRow(const Console& console) { return console.screen.row; }
void ConsoleSetForeground(Console& console, uint8_t colour);
void ConsoleSetBackground(Console& console, uint8_t colour);

// The end of a run: what its stop left for standard output written on the console, a run-time
// stop noted. A break while it is written ends the run there instead: returns how the run ended.
RunEnded FinishRun(Console& console, const RunEnded& ended);
