/*
 * Converts a window of canvas rows into cells the board can draw and tells what had to change.
 * ToBoardCells passes each cell of the window through BoardCell, which notes its changes in one
 * shared Tally, and Report words the totals once the last row is done. BoardCell replaces the
 * glyph before it settles the background, so the choice of block glyphs rests on the glyph that is
 * really drawn. The predicates work on finished board cells, and IsBlankCell must keep recognising
 * the full block that BoardCell makes of a blank on a bright background.
 */
#include "art_import/board_cells.h"

#include <array>
#include <utility>

#include "terminal/glyph_characters.h"
#include "text/control_bytes.h"

namespace {
// A glyph of the art and the one drawn in its place. No drawn glyph is itself listed as one to
// replace, so a single lookup is enough.
struct Stand {
    uint8_t glyph;
    uint8_t drawn;
};
// clang-format off
constexpr std::array<Stand, 8> StandIns = {{
    {ControlByte::Bell, 0xF9},            // bullet: the small centred dot
    {ControlByte::Backspace, 0xDB},       // inverse bullet: the full block
    {ControlByte::Tab, 'o'},              // ring
    {ControlByte::LineFeed, 0xDB},        // inverse ring: the full block
    {ControlByte::FormFeed, 0x0B},        // female sign: the male sign
    {ControlByte::CarriageReturn, 0x0E},  // quaver: the two quavers
    {ControlByte::EndOfFileMark, 0x10},   // right arrow: the right-pointing triangle
    {ControlByte::Escape, 0x11},          // left arrow: the left-pointing triangle
}};
// clang-format on
static_assert(ListsActedOnBytes(StandIns, &Stand::glyph), "a stand-in for every byte the board acts on");
constexpr uint8_t FullBlock = 0xDB;
// Half blocks and their complements: lower and upper, left and right.
constexpr std::array<std::pair<uint8_t, uint8_t>, 4> HalfBlocks = {
    {{0xDC, 0xDF}, {0xDF, 0xDC}, {0xDD, 0xDE}, {0xDE, 0xDD}}};
// Serves both as the highest background the board can show and as the mask that takes a bright
// colour to its dark counterpart.
constexpr uint8_t DarkColours = 7;
constexpr uint8_t BrightBit = 8;
constexpr uint8_t FirstFrameGlyph = 0xB0;  // shades, line drawing and blocks up to the upper half block
constexpr uint8_t LastFrameGlyph = 0xDF;
constexpr size_t ControlGlyphsNamed = 8;  // beyond them, a count

// The mask cuts a bright background to its low three bits, so 12 becomes 4. BoardCell relies on
// this and passes backgrounds on uncut.
TextAttribute Attribute(uint8_t foreground, uint8_t background, bool blink) {
    return static_cast<TextAttribute>((foreground & ForegroundBits) | (background & DarkColours) << BackgroundShift |
                                      (blink ? BlinkBit : 0));
}

struct Tally {
    size_t controls = 0;
    size_t brightExact = 0;
    size_t brightApproximated = 0;
    std::vector<ArtPoint> darkened;
    int32_t rowsBeyond = 0;
    int32_t firstRowBeyond = 0;
    std::string controlLines;

    // Counts every such cell but keeps a point only for the first on its row. Comparing with the
    // last point is enough because the cells arrive row by row, from left to right.
    void Darkened(int32_t row, int32_t column) {
        ++brightApproximated;
        if (darkened.empty() || darkened.back().row != row) darkened.push_back({row, column});
    }
};

// One cell as the board draws it; a bright background is taken apart.
ScreenCell BoardCell(const ArtCell& art, int32_t row, int32_t column, Tally& tally) {
    uint8_t glyph = art.glyph;
    if (DrawableGlyph(glyph) != glyph) {
        // The count goes up for every replaced glyph, while only the first eight get a line of
        // their own: 11 of them give eight lines, and Report adds "3 more".
        if (tally.controls++ < ControlGlyphsNamed) {
            tally.controlLines += "row " + std::to_string(row) + ", column " + std::to_string(column) + ": glyph " +
                                  std::to_string(glyph) + ", which the board acts on, drawn as glyph " +
                                  std::to_string(DrawableGlyph(glyph)) + "\n";
        }
        glyph = DrawableGlyph(glyph);
    }
    if (art.background <= DarkColours) return {glyph, Attribute(art.foreground, art.background, art.blink)};
    if (IsBlankGlyph(glyph)) {
        ++tally.brightExact;
        // A blank shows nothing but its background, so a full block in that colour looks the same.
        // Background 12 becomes foreground 12 on background 4.
        return {FullBlock, Attribute(art.background, art.background, false)};  // nothing of a blank blinks
    }
    // A full block covers its whole cell, so darkening the background behind it changes nothing
    // that can be seen.
    if (glyph == FullBlock) {
        ++tally.brightExact;
        return {glyph, Attribute(art.foreground, art.background, art.blink)};
    }
    for (const auto& [half, complement] : HalfBlocks) {
        if (glyph != half) continue;
        // The complement covers the other half: the colours change places.
        if (art.foreground <= DarkColours) {
            ++tally.brightExact;
        } else {
            tally.Darkened(row, column);
        }
        // A lower half block in colour 2 on 12 becomes an upper half block in 12 on 2. If the
        // foreground is bright too, one of the two must give way: 14 on 12 becomes 12 on 6, which
        // is why that case is counted as darkened.
        return {complement, Attribute(art.background, art.foreground, art.blink)};
    }
    tally.Darkened(row, column);
    return {glyph, Attribute(art.foreground, art.background, art.blink)};
}

// Gives an empty text if nothing was changed.
std::string Report(const Tally& tally) {
    std::string messages = tally.controlLines;
    if (tally.controls > ControlGlyphsNamed)
        messages += std::to_string(tally.controls - ControlGlyphsNamed) + " more control glyphs drawn the same way\n";
    if (tally.brightExact + tally.brightApproximated > 0) {
        const size_t bright = tally.brightExact + tally.brightApproximated;
        messages += std::to_string(bright) + (bright == 1 ? " cell has" : " cells have") +
                    " a bright background, which the board cannot show: " + std::to_string(tally.brightExact) +
                    " drawn exactly with block glyphs, " + std::to_string(tally.brightApproximated) +
                    " on the dark counterpart\n";
    }
    if (tally.rowsBeyond > 0) {
        messages += std::to_string(tally.rowsBeyond) + (tally.rowsBeyond == 1 ? " row draws" : " rows draw") +
                    " beyond the board's 80 columns (the first is row " + std::to_string(tally.firstRowBeyond) +
                    "): cut at column 80\n";
    }
    return messages;
}
}  // namespace

bool IsBlankCell(const ScreenCell& cell) {
    if (IsBlankGlyph(cell.glyph)) return true;
    const uint8_t foreground = ForegroundOf(cell.attribute);
    // The pattern BoardCell writes for a bright blank, such as 12 on 4 without blink. A full block
    // in a dark colour, such as 4 on 4, is drawn matter and no blank.
    return cell.glyph == FullBlock && (foreground & BrightBit) != 0 &&
           (foreground & DarkColours) == BackgroundOf(cell.attribute) && (cell.attribute & BlinkBit) == 0;
}

bool ShowsTheSame(const ScreenCell& a, const ScreenCell& b) {
    if (a.glyph == b.glyph && a.attribute == b.attribute) return true;
    return IsBlankGlyph(a.glyph) && IsBlankGlyph(b.glyph) && BackgroundOf(a.attribute) == BackgroundOf(b.attribute);
}

bool EndsLiveSpan(const ScreenCell& cell) {
    return IsBlankCell(cell) || (cell.glyph >= FirstFrameGlyph && cell.glyph <= LastFrameGlyph);
}

// A glyph outside the table comes back unchanged, so comparing the result with the argument tells
// whether the board acts on it.
uint8_t DrawableGlyph(uint8_t glyph) {
    for (const Stand& stand : StandIns)
        if (stand.glyph == glyph) return stand.drawn;
    return glyph;
}

BoardCells ToBoardCells(const ArtCanvas& canvas, int32_t first, int32_t count) {
    BoardCells cells;
    Tally tally;
    // Stands in for rows past the canvas's end, so the result has `count` rows even where the art
    // is shorter.
    const ArtRow empty;
    for (int32_t r = first; r < first + count; ++r) {
        const ArtRow& row = static_cast<size_t>(r) < canvas.rows.size() ? canvas.rows[static_cast<size_t>(r)] : empty;
        BoardRow out;
        // The tally gets r + 1, the row in the whole art and not in the window, so messages stay
        // right for a window that starts further down.
        for (size_t c = 0; c < ScreenColumns; ++c)
            out[c] = BoardCell(row.cells[c], r + 1, static_cast<int32_t>(c) + 1, tally);
        // The count goes up only for rows that draw beyond the edge, and the first of them sets
        // the row to name.
        if (row.firstBeyond >= 0 && tally.rowsBeyond++ == 0) tally.firstRowBeyond = r + 1;
        cells.rows.push_back(out);
    }
    cells.messages = Report(tally);
    cells.darkened = std::move(tally.darkened);
    return cells;
}
