#include "picture/screen_png.h"

#include "picture/png_writer.h"
#include "terminal/glyphs.h"

namespace {
constexpr uint32_t StripInk = 0x000000;
constexpr uint32_t StripPaper = 0xFFFFFF;
constexpr uint8_t StripAlpha[] = {0x00};  // entry 0, the paper, is transparent
// Stored, not deflated: the strip's bytes then depend on no zlib version, and the page stays the same.
constexpr int StripCompression = 0;
}  // namespace

std::string PresentPng(const ConsoleScreen& screen, PictureOptions options) {
    return EncodeIndexedPng(DrawScreen(screen, options), options.palette);
}

std::string GlyphStripPng(PictureOptions options) {
    const uint32_t palette[] = {StripPaper, StripInk};
    return EncodeIndexedPng(DrawGlyphStrip(options), palette, StripAlpha, StripCompression);
}
