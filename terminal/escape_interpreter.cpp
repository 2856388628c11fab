#include "terminal/escape_interpreter.h"

#include "terminal/console.h"
#include "text/run_record.h"

namespace {
GraphicsState graphics;

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

size_t ColourIndex(int16_t ansiColour) { return static_cast<size_t>(ansiColour & (AnsiColourCount - 1)); }

constexpr int16_t Code(GraphicsCode code) { return static_cast<int16_t>(code); }

void ForegroundFromTable(const std::array<uint16_t, 8>& table) {
    ConsoleSetForeground(static_cast<uint8_t>(table[ColourIndex(graphics.currentForeground)]));
}

int16_t CountOrOne(const ShortText& sequence) {
    const int16_t count = ReadTwoDigits(sequence, 2);
    return count < 0 ? 1 : count;
}

// False when the move would leave the screen and is ignored.
bool MoveCursor(FinalCharacter final, int16_t n) {
    const int32_t column = ConsoleColumn();
    const int32_t row = ConsoleRow();
    switch (final) {
        case FinalCharacter::CursorUp:
            if (row - n < 1) return false;
            ConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row - n));
            break;
        case FinalCharacter::CursorDown:
            if (row + n > ScreenRows) return false;
            ConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row + n));
            break;
        case FinalCharacter::CursorForward:
            if (column + n > ScreenColumns) return false;
            ConsoleGoto(static_cast<uint8_t>(column + n), static_cast<uint8_t>(row));
            break;
        case FinalCharacter::CursorBack:
            if (column - n < 1) return false;
            ConsoleGoto(static_cast<uint8_t>(column - n), static_cast<uint8_t>(row));
            break;
        default: break;
    }
    return true;
}

void PositionCursor(const ShortText& sequence) {
    const int16_t rowDigits = ReadTwoDigits(sequence, 2);
    const int16_t row = rowDigits < 0 ? 1 : rowDigits;
    // Exactly one character after the row is skipped as the separator, whatever it is.
    const int32_t columnAt = rowDigits < 0 ? 3 : IsDigit(sequence.At(3)) ? 5 : 4;
    int16_t column = 1;
    if (columnAt < sequence.length) {
        const int16_t columnDigits = ReadTwoDigits(sequence, columnAt);
        column = columnDigits < 0 ? 1 : columnDigits;
    }
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) {
        NoteRunEvent(RunEventKind::PositionIgnored, row * 100 + column, sequence);
    }
    ConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

void GraphicsParameters(const ShortText& sequence) {
    int32_t p = 2;
    do {
        if (IsDigit(sequence.At(p))) {
            const int16_t number = ReadTwoDigits(sequence, p);
            ++p;
            ApplyGraphicsCode(number);
        }
        ++p;
    } while (p < sequence.length);

    if (graphics.resetSeen) {
        if (!graphics.foregroundGiven) {
            graphics.currentForeground = AnsiWhite;
            ForegroundFromTable(NormalColours);
        }
        if (!graphics.backgroundGiven) ConsoleSetBackground(0);
    }
    if (!graphics.attributeChanged) ForegroundFromTable(BrightColours);
    if (!graphics.foregroundGiven && (graphics.boldOn || graphics.blinkOn)) {
        ConsoleSetForeground(static_cast<uint8_t>(StyledColour(graphics.currentForeground)));
    }
    graphics.resetSeen = graphics.attributeChanged = graphics.foregroundGiven = graphics.backgroundGiven = false;
}
}  // namespace

void ResetGraphicsState() { graphics = {}; }

const GraphicsState& CurrentGraphicsState() { return graphics; }

uint16_t StyledColour(int16_t ansiColour) {
    const size_t index = ColourIndex(ansiColour);
    const uint16_t base = graphics.boldOn ? BrightColours[index] : NormalColours[index];
    return graphics.blinkOn ? static_cast<uint16_t>(base + BlinkRequest) : base;
}

int16_t ReadTwoDigits(const ShortText& sequence, int32_t position) {
    const uint8_t first = sequence.At(position);
    if (!IsDigit(first)) return -1;
    const uint8_t second = sequence.At(position + 1);
    if (!IsDigit(second)) return static_cast<int16_t>(first - '0');
    return static_cast<int16_t>((first - '0') * 10 + (second - '0'));
}

void ApplyGraphicsCode(int16_t code) {
    switch (static_cast<GraphicsCode>(code)) {
        case GraphicsCode::Reset:
            graphics.resetSeen = graphics.attributeChanged = true;
            graphics.boldOn = graphics.blinkOn = false;
            return;
        case GraphicsCode::Bold: graphics.boldOn = true; return;
        case GraphicsCode::ClearScreen:
            ConsoleClear();
            graphics.attributeChanged = true;
            return;
        case GraphicsCode::Blink: graphics.blinkOn = graphics.attributeChanged = true; return;
        default: break;
    }
    const int16_t foreground = static_cast<int16_t>(code - Code(GraphicsCode::ForegroundBlack));
    if (foreground >= 0 && foreground < AnsiColourCount) {
        graphics.attributeChanged = graphics.foregroundGiven = true;
        graphics.currentForeground = foreground;
        ConsoleSetForeground(static_cast<uint8_t>(StyledColour(graphics.currentForeground)));
    }
    const int16_t background = static_cast<int16_t>(code - Code(GraphicsCode::BackgroundBlack));
    if (background >= 0 && background < AnsiColourCount) {
        graphics.attributeChanged = graphics.backgroundGiven = true;
        ConsoleSetBackground(static_cast<uint8_t>(NormalColours[ColourIndex(background)]));
    }
}

void ClearBoldAndBlink() { graphics.boldOn = graphics.blinkOn = false; }

void ExecuteEscape(const ShortText& sequence) {
    const auto final = static_cast<FinalCharacter>(sequence.At(sequence.length));
    switch (final) {
        case FinalCharacter::ClearToEndOfRow:
        case FinalCharacter::ClearToEndOfRowToo: ConsoleClearToEndOfLine(); break;
        case FinalCharacter::RestoreCursor:
            ConsoleGoto(static_cast<uint8_t>(graphics.savedColumn), static_cast<uint8_t>(graphics.savedRow));
            break;
        case FinalCharacter::SaveCursor:
            graphics.savedColumn = ConsoleColumn();
            graphics.savedRow = ConsoleRow();
            break;
        case FinalCharacter::Graphics:
        case FinalCharacter::GraphicsToo: GraphicsParameters(sequence); break;
        case FinalCharacter::CursorUp:
        case FinalCharacter::CursorDown:
        case FinalCharacter::CursorForward:
        case FinalCharacter::CursorBack:
            if (!MoveCursor(final, CountOrOne(sequence))) NoteRunEvent(RunEventKind::MoveIgnored, 0, sequence);
            break;
        case FinalCharacter::CursorPosition:
        case FinalCharacter::CursorPositionToo: PositionCursor(sequence); break;
        case FinalCharacter::ShiftOut:
        default: ConsoleWriteText(sequence); ConsoleNewLine();
    }
}
