#pragma once
// The rules a glyph table must meet so that pictures read as the text screen: blank bytes are
// empty, blocks and shades fill exactly their part of the cell, and every line-drawing glyph
// meets the cell edges with the same strokes as its neighbours, so that boxes join.

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <string_view>

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphHeight = 16;

// Row 0 is the top; bit 7 of a row is its leftmost pixel.
using GlyphBitmap = std::array<uint8_t, GlyphHeight>;
using GlyphTable = std::array<GlyphBitmap, 256>;

// Where a line-drawing glyph leaves its cell: 0 not, 1 a single stroke, 2 a double stroke.
struct LineGlyph {
    uint8_t byte;
    uint8_t up, down, left, right;
};

// clang-format off
inline constexpr LineGlyph LineGlyphs[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
    {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
    {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
    {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
    {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
    {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
    {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};
// clang-format on

// The glyphs whose strokes define the edges: a single and a double line across and down.
inline constexpr uint8_t SingleAcross = 0xC4, DoubleAcross = 0xCD, SingleDown = 0xB3, DoubleDown = 0xBA;

// Blocks: the exact bitmap row of the full, left and right block, the same in every row.
struct BlockGlyph {
    uint8_t byte;
    uint8_t row;
};
inline constexpr BlockGlyph BlockGlyphs[] = {{0xDB, 0xFF}, {0xDD, 0xF0}, {0xDE, 0x0F}};
// The upper and the lower half block share the cell between them, full rows above and below one
// split: row 8 in Unifont, row 7 in the VGA font, whose lower half is one row taller.
inline constexpr uint8_t UpperHalfBlock = 0xDF, LowerHalfBlock = 0xDC;
inline constexpr int FirstHalfBlockSplit = 7, LastHalfBlockSplit = 8;
// Light, medium and dark shade: a quarter, a half and three quarters of the cell, in every row
// pair (so the pattern is even across the cell).
struct ShadeGlyph {
    uint8_t byte;
    int pixelsPerRowPair;
};
inline constexpr ShadeGlyph ShadeGlyphs[] = {{0xB0, 4}, {0xB1, 8}, {0xB2, 12}};
// Bytes that show as an empty cell.
inline constexpr uint8_t EmptyGlyphs[] = {0x00, 0x20, 0xFF};

namespace glyph_check_detail {
constexpr uint16_t TopEdge(const GlyphBitmap& glyph) { return glyph[0]; }
constexpr uint16_t BottomEdge(const GlyphBitmap& glyph) { return glyph[GlyphHeight - 1]; }
// Bit y set when pixel (x, y) has ink.
constexpr uint16_t Column(const GlyphBitmap& glyph, int x) {
    uint16_t bits = 0;
    for (int y = 0; y < GlyphHeight; ++y)
        if (glyph[static_cast<size_t>(y)] >> (GlyphWidth - 1 - x) & 1) bits = static_cast<uint16_t>(bits | 1u << y);
    return bits;
}
}  // namespace glyph_check_detail

struct GlyphTableFault {
    std::string_view rule;  // empty: the table meets every rule
    uint8_t byte;           // the glyph that breaks it
};

// The first rule the table breaks, or an empty rule.
constexpr GlyphTableFault FindGlyphTableFault(const GlyphTable& table) {
    using namespace glyph_check_detail;
    for (uint8_t byte : EmptyGlyphs)
        for (uint8_t row : table[byte])
            if (row != 0) return {"a blank byte has ink", byte};
    for (const BlockGlyph& block : BlockGlyphs)
        for (uint8_t row : table[block.byte])
            if (row != block.row) return {"a block glyph does not fill exactly its part of the cell", block.byte};
    int split = 0;  // the upper half's rows
    while (split < GlyphHeight && table[UpperHalfBlock][static_cast<size_t>(split)] == 0xFF) ++split;
    if (split < FirstHalfBlockSplit || split > LastHalfBlockSplit)
        return {"a block glyph does not fill exactly its part of the cell", UpperHalfBlock};
    for (int y = 0; y < GlyphHeight; ++y) {
        const bool upper = y < split;
        if (table[UpperHalfBlock][static_cast<size_t>(y)] != (upper ? 0xFF : 0x00))
            return {"a block glyph does not fill exactly its part of the cell", UpperHalfBlock};
        if (table[LowerHalfBlock][static_cast<size_t>(y)] != (upper ? 0x00 : 0xFF))
            return {"a block glyph does not fill exactly its part of the cell", LowerHalfBlock};
    }
    for (const ShadeGlyph& shade : ShadeGlyphs)
        for (int y = 0; y < GlyphHeight; y += 2)
            if (std::popcount(table[shade.byte][static_cast<size_t>(y)]) +
                    std::popcount(table[shade.byte][static_cast<size_t>(y + 1)]) !=
                shade.pixelsPerRowPair)
                return {"a shade glyph does not cover its share of the cell evenly", shade.byte};
    const uint16_t across[3] = {0, Column(table[SingleAcross], 0), Column(table[DoubleAcross], 0)};
    const uint16_t down[3] = {0, TopEdge(table[SingleDown]), TopEdge(table[DoubleDown])};
    if (across[1] == 0 || across[2] == 0 || across[1] == across[2])
        return {"the single and double lines across do not reach the cell edges apart", SingleAcross};
    if (down[1] == 0 || down[2] == 0 || down[1] == down[2])
        return {"the single and double lines down do not reach the cell edges apart", SingleDown};
    for (const LineGlyph& line : LineGlyphs) {
        const GlyphBitmap& glyph = table[line.byte];
        if (TopEdge(glyph) != down[line.up] || BottomEdge(glyph) != down[line.down] ||
            Column(glyph, 0) != across[line.left] || Column(glyph, GlyphWidth - 1) != across[line.right])
            return {"a line-drawing glyph does not meet the cell edges with the strokes of its lines", line.byte};
    }
    return {};
}

// Every line-drawing byte, 0xB3 to 0xDA, once and in order.
static_assert([] {
    for (size_t i = 0; i < std::size(LineGlyphs); ++i)
        if (LineGlyphs[i].byte != 0xB3 + i) return false;
    return std::size(LineGlyphs) == 0xDA - 0xB3 + 1;
}());
