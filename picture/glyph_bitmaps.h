#pragma once
// The 8x16 bitmap of every code-page-437 byte in each font the picture forms can draw with. The
// rows are generated at build time (make_glyph_table) from the VGA ROM font of console-data and
// from GNU Unifont, and each table is checked here.

#include <cstdint>
#include <string_view>

#include "picture/glyph_table_check.h"

enum class GlyphFont : uint8_t {
    Vga,      // default8x16, the font of a VGA card's ROM: what the board's callers saw
    Unifont,  // GNU Unifont's thinner strokes
};

inline constexpr GlyphTable VgaBitmaps = {{
#include "picture/vga_bitmaps.inc"
}};
inline constexpr GlyphTable UnifontBitmaps = {{
#include "picture/unifont_bitmaps.inc"
}};

static_assert(FindGlyphTableFault(VgaBitmaps).rule.empty(),
              "the VGA glyph table breaks a rule of picture/glyph_table_check.h; make_glyph_table names it");
static_assert(FindGlyphTableFault(UnifontBitmaps).rule.empty(),
              "the Unifont glyph table breaks a rule of picture/glyph_table_check.h; make_glyph_table names it");

constexpr const GlyphTable& FontBitmaps(GlyphFont font) {
    return font == GlyphFont::Unifont ? UnifontBitmaps : VgaBitmaps;
}

// The fonts by the names of --font; the first is the default.
struct GlyphFontName {
    std::string_view name;
    GlyphFont font;
};
inline constexpr GlyphFontName GlyphFontNames[] = {{"vga", GlyphFont::Vga}, {"unifont", GlyphFont::Unifont}};
