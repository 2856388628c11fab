#pragma once
// ANSI art as an art viewer shows it: the bytes an ANSI editor saves (escape sequences, line
// ends, auto-wrap, a SAUCE record) drawn on a canvas as wide as the art and as long as it runs.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/sauce_record.h"

inline constexpr int32_t CanvasColumns = 80;   // the columns kept; wider art only marks what lies beyond
inline constexpr int32_t CanvasRowsKept = 25;  // the rows kept by default; the count of rows goes on

struct ArtCell {
    uint8_t glyph = ' ';
    uint8_t foreground = 7;  // console colour 0-15
    uint8_t background = 0;  // console colour 0-15; 8 and above are bright backgrounds
    bool blink = false;
    bool operator==(const ArtCell&) const = default;
};

struct ArtRow {
    std::array<ArtCell, CanvasColumns> cells{};
    int32_t firstBeyond = -1;  // the first column past 80 (0-based) that holds something, or -1
};

// A cell of the art, row and column from 1.
struct ArtPoint {
    int32_t row = 0;
    int32_t column = 0;
};

struct ArtCanvas {
    int32_t width = CanvasColumns;  // the art's own columns: 80, or the SAUCE record's
    int32_t rowCount = 0;           // rows drawn on or ended by a line end, kept or not
    std::vector<ArtRow> rows;       // the first rows, as many as asked for, or fewer
    SauceRecord sauce;
    // Where a 256-colour (past the first 16) or 24-bit colour came in, the first of each row.
    std::vector<ArtPoint> nearestColours;
};

// 256-colour and 24-bit colours come in as the nearest of the 16 console colours.
ArtCanvas DrawArt(std::string_view bytes, int32_t rowsKept = CanvasRowsKept);
