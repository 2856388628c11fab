#pragma once
// Carries out one collected ANSI sequence ("[", parameters, final character) on the console:
// cursor moves, positioning, save and restore, clear to end of row, colours and screen clearing.

#include <array>
#include <cstdint>

#include "text/short_text.h"

struct GraphicsState {
    bool boldOn;
    bool blinkOn;
    bool resetSeen;         // per sequence: parameter 0 came
    bool attributeChanged;  // per sequence: 0, 2, 5, 30-37 or 40-47 came
    bool foregroundGiven;   // per sequence: 30-37 came
    bool backgroundGiven;   // per sequence: 40-47 came
    int16_t currentForeground;
    int16_t savedColumn;
    int16_t savedRow;
};

// ANSI colour number (black, red, green, yellow, blue, magenta, cyan, white) to console colour.
inline constexpr std::array<uint16_t, 8> NormalColours = {0, 4, 2, 6, 1, 5, 3, 7};
inline constexpr std::array<uint16_t, 8> BrightColours = {8, 12, 10, 14, 9, 13, 11, 15};
// Added to a console colour to ask for blinking: the console makes any value above 15 blink.
inline constexpr uint16_t BlinkRequest = 32;

void ResetGraphicsState();
const GraphicsState& CurrentGraphicsState();

uint16_t StyledColour(int16_t ansiColour);
// The number at 1-based position p: one or two digits, or -1 when p holds no digit.
int16_t ReadTwoDigits(const ShortText& sequence, int32_t position);
void ApplyGraphicsCode(int16_t code);
void ClearBoldAndBlink();
void ExecuteEscape(const ShortText& sequence);
