#include "terminal/console.h"

#include <algorithm>
#include <csignal>
#include <cstring>

#include "text/break_key.h"
#include "text/byte_scan.h"
#include "text/run_record.h"
#include "text/run_stop.h"

namespace {
using ControlByte::Backspace;
using ControlByte::Bell;
using ControlByte::CarriageReturn;
using ControlByte::LineFeed;

ConsoleScreen screen;
// The rows are kept as a ring: a scroll moves the top row's place in screen.cells instead of the
// other 24 rows, and ConsoleState puts them back in order. A long template scrolls once or more
// for every line it prints.
uint8_t topRow = 0;  // where screen row 1 lies in screen.cells
uint32_t breakCountdown = 0;
// Set by a wrap at column 80 until the next glyph (the line went on: Wrapped) or the next line
// end (the line filled the row exactly: FilledRow); a move or a clearing forgets it.
bool wrapPending = false;

void SettleWrap(RunEventKind kind) {
    wrapPending = false;
    NoteRunEvent(kind);
}

// The cells of screen row 1..25.
ScreenCell* RowCells(uint8_t row) {
    const int32_t place = topRow + row - 1;
    return screen.cells[place < ScreenRows ? place : place - ScreenRows];
}

// Four cells at a time: a row is cleared for every scroll and every "ESC[K".
void BlankRow(uint8_t row, uint8_t fromColumn) {
    const ScreenCell blank = {BlankGlyph, screen.attribute};
    ScreenCell four[4] = {blank, blank, blank, blank};
    ScreenCell* cells = RowCells(row);
    int32_t column = fromColumn - 1;
    for (; column + 4 <= ScreenColumns; column += 4) std::memcpy(cells + column, four, sizeof four);
    for (; column < ScreenColumns; ++column) cells[column] = blank;
}

void LineDown() {
    if (screen.row < ScreenRows) {
        ++screen.row;
        return;
    }
    NoteRunEvent(RunEventKind::Scrolled);
    topRow = static_cast<uint8_t>(topRow + 1 == ScreenRows ? 0 : topRow + 1);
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
        if (wrapPending) SettleWrap(RunEventKind::Wrapped);
        RowCells(screen.row)[screen.column - 1] = {ch, screen.attribute};
        if (++screen.column > ScreenColumns) {
            screen.column = 1;
            wrapPending = true;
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
    topRow = 0;
    screen.attribute = StartAttribute;
    for (uint8_t row = 1; row <= ScreenRows; ++row) BlankRow(row, 1);
    screen.column = 1;
    screen.row = 1;
    screen.bellRang = false;
    ClearBreak();
    breakCountdown = 0;
    wrapPending = false;
}

const ConsoleScreen& ConsoleState() {
    if (topRow != 0) {
        ScreenCell inOrder[ScreenRows][ScreenColumns];
        const size_t topRows = ScreenRows - topRow;
        std::memcpy(inOrder[0], screen.cells[topRow], sizeof screen.cells[0] * topRows);
        std::memcpy(inOrder[topRows], screen.cells[0], sizeof screen.cells[0] * topRow);
        std::memcpy(screen.cells, inOrder, sizeof screen.cells);
        topRow = 0;
    }
    return screen;
}

void ConsoleOpen() {
    screen.attribute = RowCells(screen.row)[screen.column - 1].attribute & (BackgroundBits | ForegroundBits);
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
    // A single character, as between two escape sequences, costs less the plain way.
    if (count == 1) {
        ConsoleWriteChar(chars[0]);
        return;
    }
    for (int32_t i = 0; i < count;) {
        // A glyph with no break pending is drawn at once; the control codes and a break take
        // the whole way through ConsoleWriteChar.
        if (IsConsoleControlCode(chars[i]) || breakCountdown != 0 || BreakPending()) {
            ConsoleWriteChar(chars[i++]);
            continue;
        }
        if (wrapPending) SettleWrap(RunEventKind::Wrapped);
        // The glyphs up to a control code or the end of the cursor's row, in the current attribute.
        const int32_t room = ScreenColumns - screen.column + 1;
        const int32_t glyphs = GlyphRun(chars + i, std::min(room, count - i));
        ScreenCell* cell = RowCells(screen.row) + screen.column - 1;
        const TextAttribute attribute = screen.attribute;
        for (int32_t k = 0; k < glyphs; ++k) cell[k] = {chars[i + k], attribute};
        i += glyphs;
        if (glyphs == room) {
            screen.column = 1;
            wrapPending = true;
            LineDown();
        } else {
            screen.column = static_cast<uint8_t>(screen.column + glyphs);
        }
    }
}

void ConsoleNewLine() {
    if (wrapPending) SettleWrap(RunEventKind::FilledRow);
    ConsoleWriteChar(CarriageReturn);
    ConsoleWriteChar(LineFeed);
}

void ConsoleClear() {
    wrapPending = false;
    for (uint8_t row = 1; row <= ScreenRows; ++row) BlankRow(row, 1);
    screen.column = 1;
    screen.row = 1;
}

void ConsoleClearToEndOfLine() { BlankRow(screen.row, screen.column); }

void ConsoleGoto(uint8_t column, uint8_t row) {
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    wrapPending = false;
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

void ConsoleScheduleBreak(uint32_t charactersFromNow) { breakCountdown = charactersFromNow; }
