#pragma once
// The 8x16 bitmap of every code-page-437 byte, as the picture forms draw it. The rows are
// generated from GNU Unifont at build time (make_glyph_table) and the table is checked here.

#include "picture/glyph_table_check.h"

inline constexpr GlyphTable Cp437Bitmaps = {{
#include "picture/cp437_bitmaps.inc"
}};

static_assert(FindGlyphTableFault(Cp437Bitmaps).rule.empty(),
              "the generated glyph table breaks a rule of picture/glyph_table_check.h; make_glyph_table names it");
