/*
 * Turns a finished sequence into console calls, chosen by its final character. Parameters are read
 * in place by ReadTwoDigits, with "[" at position 1 and the first parameter at 2. A graphics
 * sequence is applied number by number by ApplyGraphicsCode, which sets colours at once and leaves
 * marks in GraphicsState; GraphicsParameters then settles what the marks call for and clears them.
 * Bold, blink and the current foreground last from one sequence to the next. Moves and positions
 * off the screen are noted in the run record and leave the cursor where it was.
 */
#include "terminal/escape_interpreter.h"

#include "terminal/console.h"
#include "text/run_record.h"

namespace {
bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

size_t ColourIndex(int16_t ansiColour) { return static_cast<size_t>(ansiColour & (AnsiColourCount - 1)); }

constexpr int16_t Code(GraphicsCode code) { return static_cast<int16_t>(code); }

void ForegroundFromTable(Terminal& terminal, const std::array<uint16_t, 8>& table) {
    const int16_t foreground = terminal.graphics.currentForeground;
    // The table colours are 15 or less, so this also takes blinking off; GraphicsParameters puts
    // it back afterwards where it is due.
    ConsoleSetForeground(terminal.console, static_cast<uint8_t>(table[ColourIndex(foreground)]));
}

int16_t CountOrOne(const ShortText& sequence) {
    const int16_t count = ReadTwoDigits(sequence, 2);
    // "[A" moves by 1, while "[0A" stays a move by 0.
    return count < 0 ? 1 : count;
}

// False when the move would leave the screen and is ignored.
bool MoveCursor(Console& console, FinalCharacter final, int16_t n) {
    // Held wider than the console's bytes so that a move past the edge shows: row 3 up by 5 gives
    // -2 and is refused whole, not stopped at row 1.
    const int32_t column = ConsoleColumn(console);
    const int32_t row = ConsoleRow(console);
    switch (final) {
        case FinalCharacter::CursorUp:
            if (row - n < 1) return false;
            ConsoleGoto(console, static_cast<uint8_t>(column), static_cast<uint8_t>(row - n));
            break;
        case FinalCharacter::CursorDown:
            if (row + n > ScreenRows) return false;
            ConsoleGoto(console, static_cast<uint8_t>(column), static_cast<uint8_t>(row + n));
            break;
        case FinalCharacter::CursorForward:
            if (column + n > ScreenColumns) return false;
            ConsoleGoto(console, static_cast<uint8_t>(column + n), static_cast<uint8_t>(row));
            break;
        case FinalCharacter::CursorBack:
            if (column - n < 1) return false;
            ConsoleGoto(console, static_cast<uint8_t>(column - n), static_cast<uint8_t>(row));
            break;
        default: break;
    }
    return true;
}

void PositionCursor(Console& console, const ShortText& sequence) {
    const int16_t rowDigits = ReadTwoDigits(sequence, 2);
    const int16_t row = rowDigits < 0 ? 1 : rowDigits;
    // Exactly one character after the row is skipped as the separator, whatever it is.
    const int32_t columnAt = rowDigits < 0 ? 3 : IsDigit(sequence.At(3)) ? 5 : 4;
    int16_t column = 1;
    // Keeps the read short of the final character: "[5H" has length 3 and columnAt 4, so the
    // column stays 1.
    if (columnAt < sequence.length) {
        const int16_t columnDigits = ReadTwoDigits(sequence, columnAt);
        column = columnDigits < 0 ? 1 : columnDigits;
    }
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) {
        NoteRunEvent(console.record, RunEventKind::PositionIgnored, OffScreenPosition{row, column}.Packed(), sequence);
    }
    // ConsoleGoto ignores the positions just noted. Both numbers lie in 0..99, so the casts lose
    // nothing.
    ConsoleGoto(console, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

void GraphicsParameters(Terminal& terminal, const ShortText& sequence) {
    GraphicsState& graphics = terminal.graphics;
    int32_t p = 2;
    do {
        if (IsDigit(sequence.At(p))) {
            const int16_t number = ReadTwoDigits(sequence, p);
            ++p;
            ApplyGraphicsCode(terminal, number);
        }
        // One digit and its separator take one pass: in "[1;31m" p goes from 2 to 4. After two
        // digits p stands on the separator, which the next pass skips.
        ++p;
    } while (p < sequence.length);

    // Done after the last number, so a reset fills in only the colours the sequence did not give,
    // wherever it stood: "[34;0m" keeps its blue foreground.
    if (graphics.resetSeen) {
        if (!graphics.foregroundGiven) {
            graphics.currentForeground = AnsiWhite;
            ForegroundFromTable(terminal, NormalColours);
        }
        if (!graphics.backgroundGiven) ConsoleSetBackground(terminal.console, 0);
    }
    // Code 1 does not set attributeChanged, so "[1m" on white gets here and turns colour 7 into
    // 15.
    if (!graphics.attributeChanged) ForegroundFromTable(terminal, BrightColours);
    // Must follow the reset above, which sets a plain white: "[0;1m" goes to 7 there and to 15
    // here. A foreground given in the sequence was styled when it was read, so "[1;31m" gives 12
    // but "[31;1m" stays at 4.
    if (!graphics.foregroundGiven && (graphics.boldOn || graphics.blinkOn)) {
        ConsoleSetForeground(terminal.console,
                             static_cast<uint8_t>(StyledColour(graphics, graphics.currentForeground)));
    }
    graphics.resetSeen = graphics.attributeChanged = graphics.foregroundGiven = graphics.backgroundGiven = false;
}
}  // namespace

uint16_t StyledColour(const GraphicsState& graphics, int16_t ansiColour) {
    const size_t index = ColourIndex(ansiColour);
    const uint16_t base = graphics.boldOn ? BrightColours[index] : NormalColours[index];
    // Bold and blinking red is 12 + 32 = 44, which the console takes as colour 12 with blink.
    return graphics.blinkOn ? static_cast<uint16_t>(base + BlinkRequest) : base;
}

int16_t ReadTwoDigits(const ShortText& sequence, int32_t position) {
    const uint8_t first = sequence.At(position);
    if (!IsDigit(first)) return -1;
    const uint8_t second = sequence.At(position + 1);
    if (!IsDigit(second)) return static_cast<int16_t>(first - '0');
    // The result is -1 or 0..99, as a third digit is not looked at.
    return static_cast<int16_t>((first - '0') * 10 + (second - '0'));
}

void ApplyGraphicsCode(Terminal& terminal, int16_t code) {
    GraphicsState& graphics = terminal.graphics;
    switch (static_cast<GraphicsCode>(code)) {
        case GraphicsCode::Reset:
            // Only marks are set here; the console's colours change once GraphicsParameters has
            // read the whole sequence.
            graphics.resetSeen = graphics.attributeChanged = true;
            graphics.boldOn = graphics.blinkOn = false;
            return;
        case GraphicsCode::Bold: graphics.boldOn = true; return;
        case GraphicsCode::ClearScreen:
            // The blanks take the attribute as it stands now, so colours later in the same
            // sequence do not reach them.
            ConsoleClear(terminal.console);
            graphics.attributeChanged = true;
            return;
        case GraphicsCode::Blink: graphics.blinkOn = graphics.attributeChanged = true; return;
        default: break;
    }
    // Code 34 gives foreground 4 and background -6; code 44 gives 14 and 4, so at most one of the
    // two ranges matches.
    const int16_t foreground = static_cast<int16_t>(code - Code(GraphicsCode::ForegroundBlack));
    if (foreground >= 0 && foreground < AnsiColourCount) {
        graphics.attributeChanged = graphics.foregroundGiven = true;
        graphics.currentForeground = foreground;
        ConsoleSetForeground(terminal.console, static_cast<uint8_t>(StyledColour(graphics, foreground)));
    }
    const int16_t background = static_cast<int16_t>(code - Code(GraphicsCode::BackgroundBlack));
    if (background >= 0 && background < AnsiColourCount) {
        graphics.attributeChanged = graphics.backgroundGiven = true;
        ConsoleSetBackground(terminal.console, static_cast<uint8_t>(NormalColours[ColourIndex(background)]));
    }
}

void ClearBoldAndBlink(GraphicsState& graphics) { graphics.boldOn = graphics.blinkOn = false; }

void ExecuteEscape(Terminal& terminal, const ShortText& sequence) {
    Console& console = terminal.console;
    SavedCursor& saved = terminal.savedCursor;
    const auto final = static_cast<FinalCharacter>(sequence.At(sequence.length));
    switch (final) {
        case FinalCharacter::ClearToEndOfRow:
        case FinalCharacter::ClearToEndOfRowToo: ConsoleClearToEndOfLine(console); break;
        case FinalCharacter::RestoreCursor:
            // The saved place is kept, so it can be restored again; colours are not part of it.
            ConsoleGoto(console, static_cast<uint8_t>(saved.column), static_cast<uint8_t>(saved.row));
            break;
        case FinalCharacter::SaveCursor:
            saved.column = ConsoleColumn(console);
            saved.row = ConsoleRow(console);
            break;
        case FinalCharacter::Graphics:
        case FinalCharacter::GraphicsToo: GraphicsParameters(terminal, sequence); break;
        case FinalCharacter::CursorUp:
        case FinalCharacter::CursorDown:
        case FinalCharacter::CursorForward:
        case FinalCharacter::CursorBack:
            if (!MoveCursor(console, final, CountOrOne(sequence))) {
                NoteRunEvent(console.record, RunEventKind::MoveIgnored, 0, sequence);
            }
            break;
        case FinalCharacter::CursorPosition:
        case FinalCharacter::CursorPositionToo: PositionCursor(console, sequence); break;
        case FinalCharacter::ShiftOut:
        // The whole sequence is drawn as text, a closing Ctrl-N included, since the console has a
        // glyph for that byte.
        default: ConsoleWriteText(console, sequence); ConsoleNewLine(console);
    }
}
