#pragma once
// Writes the template lines that draw given screen rows from row 1 with nothing but what the
// board's line writer and escape interpreter do: every line at most 255 characters, every
// parameter at most two digits, only the final characters the board knows, no macro, directive
// or marker anywhere.

#include <array>
#include <optional>
#include <span>
#include <string>

#include "terminal/console.h"

using BoardRow = std::array<ScreenCell, ScreenColumns>;

// The glyphs the board cannot draw: the console and the line writer act on them instead.
bool BoardDrawsGlyph(uint8_t glyph);

// The whole template, CR LF line ends: [HEADER_BEGIN], the drawing lines, [USER], [HEADER_END].
// The drawing leaves the cursor at column 1 of the row below the art in light grey on black.
// Empty when the template would need more than the loader's 50 lines. At most 24 rows, every
// glyph one that BoardDrawsGlyph accepts.
std::optional<std::string> WriteArtTemplate(std::span<const BoardRow> rows);
