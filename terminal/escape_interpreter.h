#pragma once
// Carries out one collected ANSI sequence ("[", parameters, final character) on the console:
// cursor moves, positioning, save and restore, clear to end of row, colours and screen clearing.

#include <array>
#include <cstdint>

#include "terminal/terminal.h"
#include "text/control_bytes.h"
#include "text/short_text.h"

// The final characters of the sequences the interpreter knows. Each one ends a sequence in the
// writer; no other character does (not h, l, n, M, nor the carriage return).
enum class FinalCharacter : uint8_t {
    CursorUp = 'A',
    CursorDown = 'B',
    CursorForward = 'C',
    CursorBack = 'D',
    CursorPosition = 'H',
    CursorPositionToo = 'f',
    Graphics = 'm',
    GraphicsToo = 'J',  // read as "m": "ESC[2J" clears the screen through graphics code 2
    ClearToEndOfRow = 'K',
    ClearToEndOfRowToo = 'k',
    SaveCursor = 's',
    RestoreCursor = 'u',
    ShiftOut = ControlByte::ShiftOut,  // ends the sequence, which then shows as text
};
// The one list of the finals: moves, positioning, save and restore, clearing, graphics, Ctrl-N.
inline constexpr std::array<FinalCharacter, 13> FinalCharacters = {
    FinalCharacter::CursorUp,           FinalCharacter::CursorDown,     FinalCharacter::CursorForward,
    FinalCharacter::CursorBack,         FinalCharacter::CursorPosition, FinalCharacter::CursorPositionToo,
    FinalCharacter::SaveCursor,         FinalCharacter::RestoreCursor,  FinalCharacter::ClearToEndOfRow,
    FinalCharacter::ClearToEndOfRowToo, FinalCharacter::Graphics,       FinalCharacter::GraphicsToo,
    FinalCharacter::ShiftOut,
};
// The letters among them, blank between, as the messages name them: "A B C D H f s u K k m J".
inline constexpr auto FinalLettersText = [] {
    std::array<char, 2 * (FinalCharacters.size() - 1) - 1> text{};
    size_t at = 0;
    for (const FinalCharacter final : FinalCharacters) {
        if (final == FinalCharacter::ShiftOut) continue;
        if (at != 0) text[at++] = ' ';
        text[at++] = static_cast<char>(final);
    }
    return text;
}();
inline constexpr std::string_view FinalLetters{FinalLettersText.data(), FinalLettersText.size()};

// The graphics codes the interpreter applies; every other number is read and ignored.
enum class GraphicsCode : int16_t {
    Reset = 0,
    Bold = 1,
    ClearScreen = 2,
    Blink = 5,
    ForegroundBlack = 30,  // 30 + ANSI colour number, up to 37
    BackgroundBlack = 40,  // 40 + ANSI colour number, up to 47
};
// The SGR numbers past the board's own that VT terminals and drawing programs know, for the
// callers' terminals and the art reader.
enum class VtGraphics : int16_t {
    Inverse = 7,
    NormalIntensity = 22,
    BlinkOff = 25,
    InverseOff = 27,
    ExtendedForeground = 38,  // 38;5;N or 38;2;R;G;B
    DefaultForeground = 39,
    ExtendedBackground = 48,
    DefaultBackground = 49,
    BrightForeground = 90,   // 90 + ANSI colour number, up to 97
    BrightBackground = 100,  // 100 + ANSI colour number, up to 107
};
inline constexpr int16_t AnsiColourCount = 8;
inline constexpr int16_t AnsiWhite = 7;

// ANSI colour number (black, red, green, yellow, blue, magenta, cyan, white) to console colour.
inline constexpr std::array<uint16_t, 8> NormalColours = {0, 4, 2, 6, 1, 5, 3, 7};
inline constexpr std::array<uint16_t, 8> BrightColours = {8, 12, 10, 14, 9, 13, 11, 15};
// Added to a console colour to ask for blinking: the console makes any value above 15 blink.
inline constexpr uint16_t BlinkRequest = 32;

uint16_t StyledColour(const GraphicsState& graphics, int16_t ansiColour);
// The number at 1-based position p: one or two digits, or -1 when p holds no digit.
int16_t ReadTwoDigits(const ShortText& sequence, int32_t position);
void ApplyGraphicsCode(Terminal& terminal, int16_t code);
void ClearBoldAndBlink(GraphicsState& graphics);
void ExecuteEscape(Terminal& terminal, const ShortText& sequence);
