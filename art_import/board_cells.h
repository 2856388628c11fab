#pragma once
// The art's cells as the board can draw them: a control glyph becomes the nearest drawable
// glyph, a bright background is drawn exactly where block glyphs allow and darkened elsewhere,
// columns past 80 are cut. Every change is reported.

#include <span>
#include <string>
#include <vector>

#include "art_import/art_canvas.h"
#include "art_import/template_writer.h"

struct BoardCells {
    std::vector<BoardRow> rows;
    std::string messages;  // one line each: what was drawn otherwise than the art has it, and where
    // Where a bright background is drawn on its dark counterpart, the first of each row.
    std::vector<ArtPoint> darkened;
};

// Rows [first, first + count) of the canvas, counted from 0, as board rows; the messages name the
// art's own rows and columns.
BoardCells ToBoardCells(const ArtCanvas& canvas, int32_t first, int32_t count);
// A cell that shows nothing but its background: a blank glyph (32, 0, 255), or the block a blank
// on a bright background becomes.
bool IsBlankCell(const ScreenCell& cell);
// Two cells that look alike on the screen: the same, or blank glyphs on the same background, whose
// foregrounds show nowhere.
bool ShowsTheSame(const ScreenCell& a, const ScreenCell& b);
// A cell that ends a live span: a blank, or a line-drawing, block or shade glyph, which draw the
// frames and fills of a design.
bool EndsLiveSpan(const ScreenCell& cell);
// The glyph the board draws in place of one it acts on (bell, backspace, tab, line feed, form
// feed, carriage return, byte 26, ESC): the nearest in shape.
uint8_t DrawableGlyph(uint8_t glyph);
