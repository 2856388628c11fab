#include "terminal/console.h"

#include <algorithm>
#include <csignal>
#include <cstring>

#include "text/break_key.h"
#include "text/byte_scan.h"
#include "text/run_stop.h"

namespace {
using ControlByte::Backspace;
using ControlByte::Bell;
using ControlByte::CarriageReturn;
using ControlByte::LineFeed;

ConsoleScreen screen;
uint32_t breakCountdown = 0;

void BlankRow(uint8_t row, uint8_t fromColumn) {
    for (uint8_t column = fromColumn; column <= ScreenColumns; ++column) {
        screen.cells[row - 1][column - 1] = {BlankGlyph, screen.attribute};
    }
}

void LineDown() {
    if (screen.row < ScreenRows) {
        ++screen.row;
        return;
    }
    std::memmove(screen.cells[0], screen.cells[1], sizeof screen.cells[0] * (ScreenRows - 1));
    BlankRow(ScreenRows, 1);
}

// How many of the count characters come before the first control code, found a word at a time:
// only a byte up to the last control code needs the table.
int32_t GlyphRun(const uint8_t* chars, int32_t count) {
    static_assert(LastConsoleControlCode < 128);
    int32_t run = 0;
    while (run < count) {
        run += FirstByteBelow(chars + run, count - run, LastConsoleControlCode + 1);
        if (run == count || IsConsoleControlCode(chars[run])) return run;
        ++run;
    }
    return run;
}

inline void PutChar(uint8_t ch) {
    if (!IsConsoleControlCode(ch)) {
        screen.cells[screen.row - 1][screen.column - 1] = {ch, screen.attribute};
        if (++screen.column > ScreenColumns) {
            screen.column = 1;
            LineDown();
        }
        return;
    }
    switch (ch) {
        case Bell: screen.bellRang = true; return;
        case Backspace:
            if (screen.column > 1) --screen.column;
            return;
        case LineFeed: LineDown(); return;
        case CarriageReturn: screen.column = 1; return;
    }
}
}  // namespace

void ConsoleReset() {
    screen.attribute = StartAttribute;
    for (uint8_t row = 1; row <= ScreenRows; ++row) BlankRow(row, 1);
    screen.column = 1;
    screen.row = 1;
    screen.bellRang = false;
    ClearBreak();
    breakCountdown = 0;
}

const ConsoleScreen& ConsoleState() { return screen; }

void ConsoleOpen() {
    screen.attribute = screen.cells[screen.row - 1][screen.column - 1].attribute & (BackgroundBits | ForegroundBits);
}

void ConsoleWriteChar(uint8_t ch) {
    if (breakCountdown != 0 && --breakCountdown == 0) RaiseBreak();
    if (BreakPending()) {
        ClearBreak();
        PutChar('^');
        PutChar('C');
        PutChar(CarriageReturn);
        PutChar(LineFeed);
        EndRun(ExitBreak);
    }
    PutChar(ch);
}

void ConsoleWriteText(const ShortText& text) { ConsoleWriteChars(text.chars, text.length); }

void ConsoleWriteChars(const uint8_t* chars, int32_t count) {
    for (int32_t i = 0; i < count;) {
        // A glyph with no break pending is drawn at once; the control codes and a break take
        // the whole way through ConsoleWriteChar.
        if (IsConsoleControlCode(chars[i]) || breakCountdown != 0 || BreakPending()) {
            ConsoleWriteChar(chars[i++]);
            continue;
        }
        // The glyphs up to a control code or the end of the cursor's row, in the current attribute.
        const int32_t room = ScreenColumns - screen.column + 1;
        const int32_t glyphs = GlyphRun(chars + i, std::min(room, count - i));
        ScreenCell* cell = &screen.cells[screen.row - 1][screen.column - 1];
        const TextAttribute attribute = screen.attribute;
        for (int32_t k = 0; k < glyphs; ++k) cell[k] = {chars[i + k], attribute};
        i += glyphs;
        if (glyphs == room) {
            screen.column = 1;
            LineDown();
        } else {
            screen.column = static_cast<uint8_t>(screen.column + glyphs);
        }
    }
}

void ConsoleNewLine() {
    ConsoleWriteChar(CarriageReturn);
    ConsoleWriteChar(LineFeed);
}

void ConsoleClear() {
    for (uint8_t row = 1; row <= ScreenRows; ++row) BlankRow(row, 1);
    screen.column = 1;
    screen.row = 1;
}

void ConsoleClearToEndOfLine() { BlankRow(screen.row, screen.column); }

void ConsoleGoto(uint8_t column, uint8_t row) {
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    screen.column = column;
    screen.row = row;
}

uint8_t ConsoleColumn() { return screen.column; }
uint8_t ConsoleRow() { return screen.row; }

void ConsoleSetForeground(uint8_t colour) {
    const TextAttribute background = screen.attribute & BackgroundBits;
    screen.attribute = colour > BrightestColour
                           ? static_cast<TextAttribute>(background | (colour & ForegroundBits) | BlinkBit)
                           : static_cast<TextAttribute>(background | colour);
}

void ConsoleSetBackground(uint8_t colour) {
    const TextAttribute kept = screen.attribute & (BlinkBit | ForegroundBits);
    screen.attribute = static_cast<TextAttribute>(kept | ((colour << BackgroundShift) & BackgroundBits));
}

void ConsoleRaiseBreak() { RaiseBreak(); }

void ConsoleScheduleBreak(uint32_t charactersFromNow) { breakCountdown = charactersFromNow; }
