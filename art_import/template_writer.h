#pragma once
// Writes the template that draws given screen rows from row 1 with nothing but what the board's
// line writer and escape interpreter do: one template line per screen row wherever the 50 lines
// allow, every line at most 255 characters once its macros are filled, every parameter at most
// two digits, only the final characters the board knows, no directive or marker by accident. The
// colour sequences are the ones the board's interpreter answers for (GraphicsOracle).

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "art_import/art_layout.h"

// The glyphs the board cannot draw: the console and the line writer act on them instead.
bool BoardDrawsGlyph(uint8_t glyph);

// From byte `at` of a template line (from 0) on, the line draws the art's cell at row, column.
struct ArtOrigin {
    size_t at = 0;
    int32_t row = 0;
    int32_t column = 0;
};

struct WrittenTemplate {
    std::string bytes;        // CR LF line ends
    std::string packing;      // which rows share a line and why, one line each; empty when none do
    std::string blockLength;  // the caller block's line against the board's budget, without its rows; empty without
    // Each template line's origins in the art, by line from 1 (index 0 is line 1), in the order
    // of their bytes; none for a line that draws no cell (notes, markers).
    std::vector<std::vector<ArtOrigin>> origins;
    int32_t listAreaNoteLine = 0;  // the line of the list area's note, 0 without a block
};

// The art's row and column that a template line's byte column (from 1; 0: the whole line) draws;
// row 0 for a line that draws no cell.
ArtOrigin ArtPlaceOf(const WrittenTemplate& written, int32_t line, int32_t column);

// The whole template. Without a block: notes, [HEADER_BEGIN], a line per row, [USER],
// [HEADER_END]. With one: the ONLINE line and the caller block's line, the header above and
// beside the list area, the footer below it. Fields outside the block are live; the block's
// macros show as typed in the header, where the first caller's copy covers them. The drawing
// leaves the cursor at column 1 of the row below the art.
// A refusal when the template would need more than the loader's 50 lines, or the caller block's
// line would pass 255 characters.
std::variant<WrittenTemplate, ArtRefusal> WriteArtTemplate(std::span<const BoardRow> rows, const ArtLayout& layout);
