/*
 * Draws bytes into a grid of glyph and attribute cells, moving the cursor, wrapping and scrolling
 * on the way. The text functions put runs of glyphs straight into a row and send control codes and
 * breaks through ConsoleWriteChar, and both paths wrap alike. The rows form a ring starting at
 * topRow, so a row is reached through RowCells, or read after ConsoleInOrder. Filling column 80
 * moves the cursor down at once and leaves wrapPending set until a glyph, ConsoleNewLine, a move
 * or a clearing settles it. A break leaves the writing call as a RunEnded exception, with
 * takenOfCall telling how far the text got.
 */
#include "terminal/console.h"

#include <algorithm>
#include <cstring>

#include "text/board_messages.h"
#include "text/break_key.h"
#include "text/byte_scan.h"

namespace {
using ControlByte::Backspace;
using ControlByte::Bell;
using ControlByte::CarriageReturn;
using ControlByte::LineFeed;

void SettleWrap(Console& console, RunEventKind kind) {
    console.wrapPending = false;
    NoteRunEvent(console.record, kind);
}

// The cells of screen row 1..25.
ScreenCell* RowCells(Console& console, uint8_t row) {
    // With topRow 3, row 25 gives place 27 and so cells[2]. The place is at most 24 + 25 - 1 = 48,
    // so one subtraction is enough.
    const int32_t place = console.topRow + row - 1;
    return console.screen.cells[place < ScreenRows ? place : place - ScreenRows];
}

// Four cells at a time: a row is cleared for every scroll and every "ESC[K".
void BlankRow(Console& console, uint8_t row, uint8_t fromColumn) {
    const ScreenCell blank = {BlankGlyph, console.screen.attribute};
    const ScreenCell four[4] = {blank, blank, blank, blank};
    ScreenCell* cells = RowCells(console, row);
    // From column 1 this makes twenty copies of four; from column 78 it starts at index 77, where
    // four no longer fit, and the second loop blanks the last three cells.
    int32_t column = fromColumn - 1;
    for (; column + 4 <= ScreenColumns; column += 4) std::memcpy(cells + column, four, sizeof four);
    for (; column < ScreenColumns; ++column) cells[column] = blank;
}

void LineDown(Console& console) {
    ConsoleScreen& screen = console.screen;
    if (screen.row < ScreenRows) {
        ++screen.row;
        return;
    }
    NoteRunEvent(console.record, RunEventKind::Scrolled);
    // The old row 1 becomes row 25: from topRow 0 to 1, row 25 now lies in cells[0]. BlankRow must
    // come after this, or it would wipe the row that has just become row 24.
    console.topRow = static_cast<uint8_t>(console.topRow + 1 == ScreenRows ? 0 : console.topRow + 1);
    BlankRow(console, ScreenRows, 1);
}

// How many of the count characters come before the first control code, found a word at a time:
// only a byte up to the last control code needs the table.
int32_t GlyphRun(const uint8_t* chars, int32_t count) {
    static_assert(LastConsoleControlCode < 128);
    int32_t run = 0;
    while (run < count) {
        run += FirstByteBelow(chars + run, count - run, LastConsoleControlCode + 1);
        // The end is tested first so that chars[count] is not read. A low byte that is no control
        // code counts as a glyph and the search goes on: 'A', 1, 'B', 13 gives a run of 3.
        if (run == count || IsConsoleControlCode(chars[run])) return run;
        ++run;
    }
    return run;
}

inline void PutChar(Console& console, uint8_t ch) {
    ConsoleScreen& screen = console.screen;
    if (!IsConsoleControlCode(ch)) {
        if (console.wrapPending) SettleWrap(console, RunEventKind::Wrapped);
        RowCells(console, screen.row)[screen.column - 1] = {ch, screen.attribute};
        // The column stays within 1..80 between calls: a glyph in column 80 puts the cursor at
        // column 1 of the next row, scrolling if need be, before any further byte arrives.
        if (++screen.column > ScreenColumns) {
            screen.column = 1;
            console.wrapPending = true;
            LineDown(console);
        }
        return;
    }
    switch (ch) {
        case Bell: screen.bellRang = true; return;
        case Backspace:
            if (screen.column > 1) --screen.column;
            return;
        case LineFeed: LineDown(console); return;
        case CarriageReturn: screen.column = 1; return;
    }
}
}  // namespace

const ConsoleScreen& ConsoleInOrder(Console& console) {
    ConsoleScreen& screen = console.screen;
    if (console.topRow != 0) {
        // The two parts overlap their destinations, so they are joined in a copy first. With
        // topRow 3, cells[3..24] come first and cells[0..2] last; topRow then goes to 0 so that
        // RowCells still finds the same rows.
        ScreenCell inOrder[ScreenRows][ScreenColumns];
        const size_t topRows = ScreenRows - console.topRow;
        std::memcpy(inOrder[0], screen.cells[console.topRow], sizeof screen.cells[0] * topRows);
        std::memcpy(inOrder[topRows], screen.cells[0], sizeof screen.cells[0] * console.topRow);
        std::memcpy(screen.cells, inOrder, sizeof screen.cells);
        console.topRow = 0;
    }
    return screen;
}

void ConsoleOpen(Console& console) {
    ConsoleScreen& screen = console.screen;
    // The run starts in the colours of the cell under the cursor, without its blink.
    screen.attribute = RowCells(console, screen.row)[screen.column - 1].attribute & (BackgroundBits | ForegroundBits);
}

void ConsoleWriteChar(Console& console, uint8_t ch) {
    // A countdown of 3 lets two characters through and breaks in place of the third. Zero is
    // tested before the decrement, so it does not run under.
    const bool countedOut = console.breakCountdown != 0 && --console.breakCountdown == 0;
    if (countedOut || BreakPending()) {
        ClearBreak();
        NoteRunStreamLine(console.record, ShortText::From(BoardMessage::Break));
        // PutChar looks at neither the flag nor the countdown, so the mark and its line end cannot
        // be broken in turn. The character that met the break is not drawn.
        for (const char mark : BoardMessage::Break) PutChar(console, static_cast<uint8_t>(mark));
        PutChar(console, CarriageReturn);
        PutChar(console, LineFeed);
        EndRun(ExitBreak);
    }
    PutChar(console, ch);
}

void ConsoleWriteText(Console& console, const ShortText& text) { ConsoleWriteChars(console, text.chars, text.length); }

namespace {
// ConsoleWriteChars, told whether the characters are known to hold no control code, so that the
// runs of glyphs need not be looked for.
void WriteChars(Console& console, const uint8_t* chars, int32_t count, bool glyphsOnly) {
    ConsoleScreen& screen = console.screen;
    for (int32_t i = 0; i < count;) {
        // A glyph with no break pending is drawn at once; the control codes and a break take
        // the whole way through ConsoleWriteChar.
        if (IsConsoleControlCode(chars[i]) || console.breakCountdown != 0 || BreakPending()) {
            // Set before the write, since a break leaves from inside it: the i characters before
            // this one are the ones taken.
            console.takenOfCall = i;
            ConsoleWriteChar(console, chars[i++]);
            continue;
        }
        if (console.wrapPending) SettleWrap(console, RunEventKind::Wrapped);
        // The glyphs up to a control code or the end of the cursor's row, in the current attribute.
        const int32_t room = ScreenColumns - screen.column + 1;
        // At column 78 there is room for 3. The character at i is known to be a glyph, so at least
        // one is drawn and the loop moves on.
        const int32_t fits = std::min(room, count - i);
        const int32_t glyphs = glyphsOnly ? fits : GlyphRun(chars + i, fits);
        ScreenCell* cell = RowCells(console, screen.row) + screen.column - 1;
        const TextAttribute attribute = screen.attribute;
        for (int32_t k = 0; k < glyphs; ++k) cell[k] = {chars[i + k], attribute};
        i += glyphs;
        // Column 80 was filled, so the cursor wraps just as in PutChar.
        if (glyphs == room) {
            screen.column = 1;
            console.wrapPending = true;
            LineDown(console);
        } else {
            screen.column = static_cast<uint8_t>(screen.column + glyphs);
        }
    }
    console.takenOfCall = 0;
}
}  // namespace

void ConsoleWriteChars(Console& console, const uint8_t* chars, int32_t count) {
    // A single character, as between two escape sequences, costs less the plain way.
    if (count == 1) {
        ConsoleWriteChar(console, chars[0]);
        return;
    }
    WriteChars(console, chars, count, false);
}

void ConsoleWriteGlyphs(Console& console, const uint8_t* chars, int32_t count) {
    WriteChars(console, chars, count, true);
}

void ConsoleNewLine(Console& console) {
    // Settled before the line end goes out, so that the next glyph is not noted as Wrapped. Eighty
    // glyphs from column 1 of row 5 already leave the cursor on row 6, and the line feed takes it
    // to row 7.
    if (console.wrapPending) SettleWrap(console, RunEventKind::FilledRow);
    ConsoleWriteChar(console, CarriageReturn);
    console.takenOfCall = 1;  // a break at the line feed finds the carriage return taken
    ConsoleWriteChar(console, LineFeed);
    console.takenOfCall = 0;
}

void ConsoleWriteNoted(Console& console, const ShortText& text, bool lineEnd) {
    if (lineEnd) NoteRunStreamLine(console.record, text);
    else NoteRunStream(console.record, text);
    int32_t taken = 0;
    try {
        ConsoleWriteText(console, text);
        taken = text.length;
        if (lineEnd) ConsoleNewLine(console);
    } catch (const RunEnded& ended) {
        // The stream was noted in full before writing, so a break has to cut it back. In a text of
        // 10, a break at the fifth character keeps 0 + 4, and one at the line feed keeps 10 + 1.
        if (ended.exitCode == ExitBreak)
            CutRunStreamAtBreak(console.record, static_cast<size_t>(taken) + static_cast<size_t>(console.takenOfCall));
        throw;
    }
}

void ConsoleClear(Console& console) {
    console.wrapPending = false;
    for (uint8_t row = 1; row <= ScreenRows; ++row) BlankRow(console, row, 1);
    console.screen.column = 1;
    console.screen.row = 1;
}

void ConsoleClearToEndOfLine(Console& console) { BlankRow(console, console.screen.row, console.screen.column); }

void ConsoleGoto(Console& console, uint8_t column, uint8_t row) {
    // A place off the screen changes nothing, not even the pending wrap.
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    console.wrapPending = false;
    console.screen.column = column;
    console.screen.row = row;
}

void ConsoleSetForeground(Console& console, uint8_t colour) {
    TextAttribute& attribute = console.screen.attribute;
    const TextAttribute background = attribute & BackgroundBits;
    // Colour 36 becomes colour 4 with the blink bit; a colour up to 15 takes the blink away.
    attribute = colour > BrightestColour ? static_cast<TextAttribute>(background | (colour & ForegroundBits) | BlinkBit)
                                         : static_cast<TextAttribute>(background | colour);
}

void ConsoleSetBackground(Console& console, uint8_t colour) {
    TextAttribute& attribute = console.screen.attribute;
    const TextAttribute kept = attribute & (BlinkBit | ForegroundBits);
    // Only three bits of the colour survive, so 12 gives background 4, and the blink bit is left
    // alone.
    attribute = static_cast<TextAttribute>(kept | ((colour << BackgroundShift) & BackgroundBits));
}

RunEnded FinishRun(Console& console, const RunEnded& ended) {
    try {
        NoteRunStream(console.record, ended.standardOutput);
        ConsoleWriteText(console, ended.standardOutput);
    } catch (const RunEnded& broken) {
        // The break replaces the ending that was being written, and its run-time stop is then not
        // noted.
        return broken;
    }
    if (ended.runTimeStop) NoteRunEvent(console.record, RunEventKind::RunTimeStop, ended.exitCode);
    return ended;
}
