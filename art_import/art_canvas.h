#pragma once
// ANSI art as an art viewer shows it: the bytes an ANSI editor saves (escape sequences, line
// ends, auto-wrap, a SAUCE record) drawn on a canvas as wide as the art and as long as it runs.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int32_t CanvasColumns = 80;   // the columns kept; wider art only marks what lies beyond
inline constexpr int32_t CanvasRowsKept = 25;  // the rows kept; the count of rows goes on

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

struct SauceRecord {
    bool present = false;
    uint16_t columns = 0;     // 0 when the record gives none
    bool iceColours = false;  // blink stands for a bright background
};

struct ArtCanvas {
    int32_t width = CanvasColumns;  // the art's own columns: 80, or the SAUCE record's
    int32_t rowCount = 0;           // rows drawn on, kept or not
    std::vector<ArtRow> rows;       // the first CanvasRowsKept rows, or fewer
    SauceRecord sauce;
};

// The SAUCE record at the end of `bytes`, if any, and the art's bytes before it.
SauceRecord ReadSauce(std::string_view bytes, std::string_view& art);
ArtCanvas DrawArt(std::string_view bytes);
