#pragma once
// Turns the final screen into the bytes a host shows: colour for a terminal (24-bit, or the 16
// standard colours every terminal has), plain text for a pipe or file. Every cell goes out
// through the glyph table, never as its raw byte.

#include <array>
#include <cstdint>
#include <string>

#include "terminal/console.h"
#include "terminal/glyphs.h"

// Terminal: 24-bit colour; Terminal16: SGR 30-37, 90-97 and 40-47.
enum class PresentationMode : uint8_t { PlainText, Terminal, Terminal16 };

// The colours a frame is shown in: the board's VGA, or a caller's terminal's (--terminal), which
// may show the blink bit as the bright half of the background instead of blinking.
struct ScreenColours {
    std::array<uint32_t, 16> palette = VgaPalette;  // 0xRRGGBB in the console's colour order
    bool blinkIsBrightBackground = false;
};

// Appends the UTF-8 encoding of the screen byte's glyph.
void AppendGlyph(std::string& out, uint8_t glyph);

// 25 rows, trailing blanks removed, each ended by "\n".
std::string PresentPlainText(const ConsoleScreen& screen);
// 25 rows of 80 cells with SGR colour only where the attribute changes, a reset ending each row,
// and one BEL after the frame when the bell rang; in 24-bit colour of `colours`' palette, or with
// `sixteenColours` each colour as the standard terminal colour of its name.
std::string PresentTerminal(const ConsoleScreen& screen, bool sixteenColours = false,
                            const ScreenColours& colours = {});
std::string PresentScreen(const ConsoleScreen& screen, PresentationMode mode, const ScreenColours& colours = {});
