#include "picture/screen_picture.h"

#include <array>
#include <cstring>

namespace {
constexpr uint8_t ScreenDepth = 4;  // the 16 VGA colours
constexpr uint8_t StripDepth = 1;   // ink or paper

struct CellColours {
    uint8_t glyph;
    uint8_t ink;    // palette index of the glyph's pixels
    uint8_t paper;  // palette index of the rest
};

// For 8 pixels of 4 bits: bit b of a glyph row set gives nibble 7 - b of the word all ones.
constexpr std::array<uint32_t, 256> NibbleMasks = [] {
    std::array<uint32_t, 256> masks{};
    for (uint32_t bits = 0; bits < 256; ++bits)
        for (uint32_t bit = 0; bit < 8; ++bit)
            if (bits >> bit & 1) masks[bits] |= 0xFu << (4 * bit);
    return masks;
}();

// The usual picture, 8x16 cells of 4-bit pixels at scale 1: a cell's row is four whole bytes.
template <typename CellAt>
void DrawEightPixelCells(const GlyphTable& font, uint8_t* scanline, int y, uint32_t count, CellAt cellAt) {
    for (uint32_t cell = 0; cell < count; ++cell, scanline += 4) {
        const CellColours colours = cellAt(cell);
        const uint32_t mask = NibbleMasks[font[colours.glyph][static_cast<size_t>(y)]];
        const uint32_t word = (mask & colours.ink * 0x11111111u) | (~mask & colours.paper * 0x11111111u);
        for (int at = 0; at < 4; ++at) scanline[at] = static_cast<uint8_t>(word >> (24 - 8 * at));
    }
}

// Draws cells 0..count-1 of `cellAt` side by side as cell row `cellRow` of `image`: each pixel
// row once into its scanline, which is then copied for the scale.
template <uint8_t Depth, typename CellAt>
void DrawCellRow(IndexedImage& image, uint32_t cellRow, uint32_t count, PictureOptions options, CellAt cellAt) {
    constexpr uint32_t PixelsPerByte = 8 / Depth;
    const uint32_t scale = options.scale;
    const GlyphTable& font = FontBitmaps(options.font);
    for (int y = 0; y < GlyphHeight; ++y) {
        const size_t first = (static_cast<size_t>(cellRow) * GlyphHeight + static_cast<size_t>(y)) * scale;
        uint8_t* scanline = image.rows.data() + first * image.stride;
        if (Depth == 4 && options.cellWidth == GlyphWidth && scale == 1) {
            DrawEightPixelCells(font, scanline, y, count, cellAt);
            continue;
        }
        uint32_t x = 0;
        for (uint32_t cell = 0; cell < count; ++cell) {
            const CellColours colours = cellAt(cell);
            const uint16_t bits = GlyphCellRow(font, colours.glyph, y, options.cellWidth);
            for (int bit = options.cellWidth - 1; bit >= 0; --bit) {
                const uint32_t colour = (bits >> bit & 1) ? colours.ink : colours.paper;
                for (uint32_t repeat = 0; repeat < scale; ++repeat, ++x) {
                    const uint32_t shift = (PixelsPerByte - 1 - x % PixelsPerByte) * Depth;
                    scanline[x / PixelsPerByte] = static_cast<uint8_t>(scanline[x / PixelsPerByte] | colour << shift);
                }
            }
        }
        for (uint32_t repeat = 1; repeat < scale; ++repeat)
            std::memcpy(scanline + repeat * image.stride, scanline, image.stride);
    }
}
}  // namespace

IndexedImage DrawScreen(const ConsoleScreen& screen, PictureOptions options) {
    IndexedImage image(ScreenColumns * CellPixelWidth(options), ScreenRows * CellPixelHeight(options), ScreenDepth);
    for (uint32_t row = 0; row < ScreenRows; ++row) {
        DrawCellRow<ScreenDepth>(image, row, ScreenColumns, options, [&](uint32_t column) {
            const ScreenCell& cell = screen.cells[row][column];
            return CellColours{cell.glyph, ForegroundOf(cell.attribute), PictureBackground(cell.attribute, options)};
        });
    }
    return image;
}

IndexedImage DrawGlyphStrip(PictureOptions options) {
    IndexedImage image(256 * CellPixelWidth(options), CellPixelHeight(options), StripDepth);
    DrawCellRow<StripDepth>(image, 0, 256, options, [](uint32_t glyph) {
        return CellColours{static_cast<uint8_t>(glyph), 1, 0};
    });
    return image;
}
