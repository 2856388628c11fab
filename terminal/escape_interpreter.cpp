#include "terminal/escape_interpreter.h"

#include "terminal/console.h"
#include "text/run_record.h"

namespace {
GraphicsState graphics;

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

void ForegroundFromTable(const std::array<uint16_t, 8>& table) {
    ConsoleSetForeground(static_cast<uint8_t>(table[graphics.currentForeground & 7]));
}

int16_t CountOrOne(const ShortText& sequence) {
    const int16_t count = ReadTwoDigits(sequence, 2);
    return count < 0 ? 1 : count;
}

// False when the move would leave the screen and is ignored.
bool MoveCursor(uint8_t final, int16_t n) {
    const int32_t column = ConsoleColumn();
    const int32_t row = ConsoleRow();
    switch (final) {
        case 'A':
            if (row - n < 1) return false;
            ConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row - n));
            break;
        case 'B':
            if (row + n > ScreenRows) return false;
            ConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row + n));
            break;
        case 'C':
            if (column + n > ScreenColumns) return false;
            ConsoleGoto(static_cast<uint8_t>(column + n), static_cast<uint8_t>(row));
            break;
        case 'D':
            if (column - n < 1) return false;
            ConsoleGoto(static_cast<uint8_t>(column - n), static_cast<uint8_t>(row));
            break;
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
            ConsoleSetForeground(7);
            graphics.currentForeground = 7;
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
    const uint16_t base = graphics.boldOn ? BrightColours[ansiColour & 7] : NormalColours[ansiColour & 7];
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
    switch (code) {
        case 0:
            graphics.resetSeen = graphics.attributeChanged = true;
            graphics.boldOn = graphics.blinkOn = false;
            break;
        case 1: graphics.boldOn = true; break;
        case 2:
            ConsoleClear();
            graphics.attributeChanged = true;
            break;
        case 5: graphics.blinkOn = graphics.attributeChanged = true; break;
    }
    if (code >= 30 && code <= 37) {
        graphics.attributeChanged = graphics.foregroundGiven = true;
        graphics.currentForeground = static_cast<int16_t>(code - 30);
        ConsoleSetForeground(static_cast<uint8_t>(StyledColour(graphics.currentForeground)));
    }
    if (code >= 40 && code <= 47) {
        graphics.attributeChanged = graphics.backgroundGiven = true;
        ConsoleSetBackground(static_cast<uint8_t>(NormalColours[code - 40]));
    }
}

void ClearBoldAndBlink() { graphics.boldOn = graphics.blinkOn = false; }

void ExecuteEscape(const ShortText& sequence) {
    const uint8_t final = sequence.At(sequence.length);
    switch (final) {
        case 'K':
        case 'k': ConsoleClearToEndOfLine(); break;
        case 'u':
            ConsoleGoto(static_cast<uint8_t>(graphics.savedColumn), static_cast<uint8_t>(graphics.savedRow));
            break;
        case 's':
            graphics.savedColumn = ConsoleColumn();
            graphics.savedRow = ConsoleRow();
            break;
        case 'm':
        case 'J': GraphicsParameters(sequence); break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
            if (!MoveCursor(final, CountOrOne(sequence))) NoteRunEvent(RunEventKind::MoveIgnored, 0, sequence);
            break;
        case 'H':
        case 'f': PositionCursor(sequence); break;
        default:
            ConsoleWriteText(sequence);
            ConsoleNewLine();
    }
}
