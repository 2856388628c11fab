#pragma once
// Writes the template that draws given screen rows from row 1 with nothing but what the board's
// line writer and escape interpreter do: one template line per screen row wherever the 50 lines
// allow, every line at most 255 characters once its macros are filled, every parameter at most
// two digits, only the final characters the board knows, no directive or marker by accident. The
// colour sequences are the ones the board's interpreter answers for (GraphicsOracle).

#include <optional>
#include <span>
#include <string>

#include "art_import/art_layout.h"

// The glyphs the board cannot draw: the console and the line writer act on them instead.
bool BoardDrawsGlyph(uint8_t glyph);

struct WrittenTemplate {
    std::string bytes;    // CR LF line ends
    std::string packing;  // which rows share a line and why, one line each; empty when none do
};

// The whole template. Without a block: notes, [HEADER_BEGIN], a line per row, [USER],
// [HEADER_END]. With one: the ONLINE line and the caller block's line, the header above and
// beside the list area, the footer below it. Fields outside the block are live; the block's
// macros show as typed in the header, where the first caller's copy covers them. The drawing
// leaves the cursor at column 1 of the row below the art.
// Empty, with `why` set, when the template would need more than the loader's 50 lines or a
// line would pass 255 characters.
std::optional<WrittenTemplate> WriteArtTemplate(std::span<const BoardRow> rows, const ArtLayout& layout,
                                                std::string& why);
