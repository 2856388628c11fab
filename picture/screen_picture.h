#pragma once
// The screen as a picture: every cell drawn as its glyph bitmap in the VGA colours, the way a
// VGA card shows the text screen. Blinking cells show their foreground.

#include <array>
#include <cstdint>

#include "picture/glyph_bitmaps.h"
#include "picture/indexed_image.h"
#include "terminal/console.h"
#include "terminal/glyphs.h"

inline constexpr uint8_t VgaCellWidth = 9;  // the VGA's ninth pixel column
inline constexpr uint8_t MaxPictureScale = 4;

struct PictureOptions {
    uint8_t cellWidth = GlyphWidth;   // 8, or VgaCellWidth
    uint8_t scale = 1;                // 1..MaxPictureScale, whole pixels
    GlyphFont font = GlyphFont::Vga;  // the glyph bitmaps drawn
    // The colours of a caller's terminal (--terminal), and whether it shows the blink bit as the
    // bright half of the background instead of blinking.
    std::array<uint32_t, 16> palette = VgaPalette;
    bool blinkIsBrightBackground = false;
};

// The palette index of a cell's background in the picture.
constexpr uint8_t PictureBackground(TextAttribute attribute, const PictureOptions& options) {
    const bool bright = options.blinkIsBrightBackground && (attribute & BlinkBit) != 0;
    return static_cast<uint8_t>(BackgroundOf(attribute) | (bright ? 8 : 0));
}

// A cell's size in the picture's pixels.
constexpr uint32_t CellPixelWidth(PictureOptions options) {
    return static_cast<uint32_t>(options.cellWidth) * options.scale;
}
constexpr uint32_t CellPixelHeight(PictureOptions options) {
    return static_cast<uint32_t>(GlyphHeight) * options.scale;
}

// Bytes whose ninth pixel column repeats the eighth, so that lines and blocks join across cells.
constexpr bool RepeatsEighthColumn(uint8_t glyph) { return glyph >= 0xC0 && glyph <= 0xDF; }

// Pixel row y (0..15) of the glyph's cell as `cellWidth` bits, the leftmost pixel highest.
constexpr uint16_t GlyphCellRow(const GlyphTable& font, uint8_t glyph, int y, uint8_t cellWidth) {
    const uint8_t bits = font[glyph][static_cast<size_t>(y)];
    if (cellWidth == GlyphWidth) return bits;
    return static_cast<uint16_t>(bits << 1 | (RepeatsEighthColumn(glyph) ? bits & 1 : 0));
}

// The 80x25 screen as palette indices of VgaPalette, (cellWidth x 16) x scale pixels a cell.
IndexedImage DrawScreen(const ConsoleScreen& screen, PictureOptions options);
// The 256 glyph cells side by side in byte order, 1 bit a pixel: 1 ink, 0 paper.
IndexedImage DrawGlyphStrip(PictureOptions options);
