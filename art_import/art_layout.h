#pragma once
// Where the macros typed into an art stay live: the live spans and their fields, the caller
// block that is repeated for every caller, and the list area it may fill.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "art_import/art_refusal.h"
#include "terminal/console.h"

using BoardRow = std::array<ScreenCell, ScreenColumns>;

// Part of a live span in one colour: a macro whole, in the colour of its first character, or
// literal characters in their own.
struct SpanSegment {
    std::string text;
    TextAttribute attribute;
    bool macro = false;
    int32_t widest = 0;  // the longest value of the segment alone, in cells
};

// A run of non-blank cells that holds a macro, and the blank cells after it up to the next drawn
// cell or the screen's edge. Rows and columns from 1.
struct LiveField {
    int32_t row = 0;
    int32_t first = 0;                              // the span's first column, where the value is written
    int32_t spanEnd = 0;                            // the span's last column
    int32_t fieldEnd = 0;                           // the field's last column: the value is cut there
    TextAttribute blankAttribute = StartAttribute;  // of the span's first macro: its uncovered cells
    std::vector<SpanSegment> segments;
    bool callerData = false;  // a macro reads the current caller
    int32_t unclosed = 0;     // the column of a macro whose argument has no ")" in the span, or 0
    int32_t widest = 0;       // the longest value any run gives it, in cells
    int32_t shortest = 0;     // the shortest: the cells it always covers
    int32_t actedOn = -1;     // a byte of a value that the board acts on instead of drawing it, or -1
    int32_t Reach() const { return first + std::max(widest, 1) - 1; }
    // What the field's macros can add to its line while the board fills them one by one: it cuts
    // the line at 255 characters after every value, so a value that shrinks makes no room for one
    // filled before it.
    size_t Growth() const {
        size_t growth = 0;
        for (const SpanSegment& segment : segments)
            if (segment.macro && segment.widest > static_cast<int32_t>(segment.text.size()))
                growth += static_cast<size_t>(segment.widest) - segment.text.size();
        return growth;
    }
};

// The rows with caller macros, the columns each caller's copy covers, and the callers the list
// area holds.
struct CallerBlock {
    int32_t firstRow = 0;
    int32_t height = 0;
    int32_t firstColumn = 0;
    int32_t lastColumn = 0;  // the last field's end, or further where a value can reach
    int32_t capacity = 0;    // whole blocks from firstRow down that the area holds
    int32_t AreaEnd() const { return firstRow + capacity * height - 1; }
};

// The columns (from 1) where a caller's copy of a block row must draw the row's cell: a row of the
// list area that a copy lands on shows another there.
using CopyMask = std::array<bool, ScreenColumns + 1>;
CopyMask CopyDraws(std::span<const BoardRow> rows, const CallerBlock& block, int32_t copyRow);

struct ArtLayout {
    std::vector<LiveField> fields;  // by row, then column
    std::optional<CallerBlock> block;
};

// The live spans of the rows, their widest values not yet known. Blank cells are bytes 32, 0 and
// 255 in any colour.
std::vector<LiveField> FindLiveFields(std::span<const BoardRow> rows);
// Where the board would expand a span otherwise than alone: a macro's argument without its ")", more
// "$PERCENT(" in one line than its one pass expands, a macro more often than its five passes.
std::optional<ArtRefusal> ExpansionFault(const ArtLayout& layout);
// The caller block of the fields, whose widest values are known, set in `layout`; otherwise why
// the art cannot follow the rules, and where.
std::optional<ArtRefusal> PlaceCallerBlock(std::span<const BoardRow> rows, ArtLayout& layout);
// The caller block's rows as a caller's copy leaves them but for the values: its spans blank in
// their macros' colours, which every copy fills, so that no copy has to clear a typed macro.
void ClearBlockSpans(std::span<BoardRow> rows, const ArtLayout& layout);
