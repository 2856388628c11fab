#include "picture/screen_picture.h"

#include "terminal/glyphs.h"

namespace {
constexpr uint32_t StripInk = 0x000000;
constexpr uint32_t StripPaper = 0xFFFFFF;
constexpr uint8_t StripAlpha[] = {0x00};  // entry 0, the paper, is transparent
// Stored, not deflated: the strip's bytes then depend on no zlib version, and the page stays the same.
constexpr int StripCompression = 0;

// Draws one glyph cell with its top left at (left, top) of `image` in the two palette indices.
void DrawCell(IndexedImage& image, uint32_t left, uint32_t top, uint8_t glyph, uint8_t foreground,
              uint8_t background, PictureOptions options) {
    const uint32_t scale = options.scale;
    for (int y = 0; y < GlyphHeight; ++y) {
        const uint16_t bits = GlyphCellRow(glyph, y, options.cellWidth);
        uint8_t* row = image.pixels.data() + static_cast<size_t>(top + static_cast<uint32_t>(y) * scale) * image.width + left;
        uint8_t* at = row;
        for (int x = options.cellWidth - 1; x >= 0; --x) {
            const uint8_t colour = (bits >> x & 1) ? foreground : background;
            for (uint32_t repeat = 0; repeat < scale; ++repeat) *at++ = colour;
        }
        const size_t cellPixels = static_cast<size_t>(at - row);
        for (uint32_t repeat = 1; repeat < scale; ++repeat)
            std::copy(row, row + cellPixels, row + static_cast<size_t>(repeat) * image.width);
    }
}

IndexedImage BlankImage(uint32_t columns, uint32_t rows, PictureOptions options) {
    IndexedImage image;
    image.width = columns * options.cellWidth * options.scale;
    image.height = rows * GlyphHeight * options.scale;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    return image;
}
}  // namespace

IndexedImage DrawScreen(const ConsoleScreen& screen, PictureOptions options) {
    IndexedImage image = BlankImage(ScreenColumns, ScreenRows, options);
    const uint32_t cellWidth = options.cellWidth * options.scale;
    const uint32_t cellHeight = GlyphHeight * options.scale;
    for (uint32_t row = 0; row < ScreenRows; ++row) {
        for (uint32_t column = 0; column < ScreenColumns; ++column) {
            const ScreenCell& cell = screen.cells[row][column];
            DrawCell(image, column * cellWidth, row * cellHeight, cell.glyph, cell.attribute & 0x0F,
                     (cell.attribute >> 4) & 0x07, options);
        }
    }
    return image;
}

std::string PresentPng(const ConsoleScreen& screen, PictureOptions options) {
    return EncodeIndexedPng(DrawScreen(screen, options), VgaPalette);
}

std::string GlyphStripPng(PictureOptions options) {
    IndexedImage image = BlankImage(256, 1, options);
    for (uint32_t glyph = 0; glyph < 256; ++glyph)
        DrawCell(image, glyph * options.cellWidth * options.scale, 0, static_cast<uint8_t>(glyph), 1, 0, options);
    const uint32_t palette[] = {StripPaper, StripInk};
    return EncodeIndexedPng(image, palette, StripAlpha, StripCompression);
}
