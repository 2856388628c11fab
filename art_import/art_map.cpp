/*
 * Turns the art's rows and its measured layout into a map, and prints that map as text. MapArt
 * lists the fields, lets four passes over the rows and fields add warnings, appends the colour
 * notes handed to it and sorts the warnings by place. MoveMapDown changes a finished map, so it
 * has to run before the printing functions if their text is to name rows of the whole art. The
 * printers only read the map. Map rows and columns count from 1 while cell arrays count from 0,
 * hence the shifts by one in the indexes.
 */
#include "art_import/art_map.h"

#include <algorithm>
#include <tuple>

#include "art_import/board_cells.h"
#include "check/template_check.h"
#include "macros/template_lexicon.h"

namespace {
// Indexed by the numeric value of MapPart, so the order must follow its enumerators: Header 0,
// Block 1, Footer 2.
constexpr std::string_view PartNames[] = {"header", "caller block", "footer"};

// Both columns are inclusive. Each cell gives exactly one byte, so offset i of the text is column
// first + i; the warnings below rely on that to turn offsets back into columns.
std::string RowText(const BoardRow& row, int32_t first, int32_t last) {
    std::string text;
    for (int32_t c = first; c <= last; ++c) text += static_cast<char>(row[static_cast<size_t>(c - 1)].glyph);
    return text;
}

// Rows of the list area under the typed block count as header. With firstRow 5, height 2 and
// capacity 3 the area ends at 5 + 3 * 2 - 1 = 10: rows 5 and 6 are the block, 7 to 10 fall through
// to header, and 11 is the first footer row.
MapPart PartOf(const ArtLayout& layout, int32_t row) {
    if (!layout.block) return MapPart::Header;
    const CallerBlock& block = *layout.block;
    if (row >= block.firstRow && row < block.firstRow + block.height) return MapPart::Block;
    return row > block.AreaEnd() ? MapPart::Footer : MapPart::Header;
}

// A value longer than its field: the next drawn cell cuts it.
void CutValues(const ArtLayout& layout, std::vector<ArtRefusal>& warnings) {
    for (const LiveField& field : layout.fields) {
        const int32_t room = field.fieldEnd - field.first + 1;
        // A field that runs to column 80 is cut by the screen's edge and not by a drawn cell, so
        // it gets no warning. For a field from column 10 to 19 the room is 10: a widest value of
        // 12 is reported, with the drawn cell at column 20.
        if (field.widest <= room || field.fieldEnd >= ScreenColumns) continue;
        warnings.push_back({field.row, field.first,
                            "a value here can be " + std::to_string(field.widest) +
                                " characters wide, and the drawn cell at column " + std::to_string(field.fieldEnd + 1) +
                                " cuts it to " + std::to_string(room)});
    }
}

// The "did you mean" of --check, for every word of the art that begins with "@" and is no macro.
void Misspelt(std::span<const BoardRow> rows, std::vector<ArtRefusal>& warnings) {
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string upper = UpperCasedLine(RowText(rows[r], 1, ScreenColumns));
        for (size_t at = upper.find(static_cast<char>(MacroLead)); at != std::string::npos;
             at = upper.find(static_cast<char>(MacroLead), at + 1)) {
            // A complete macro needs no hint, and a lead character with no near match adds
            // nothing. The search resumes one character further on, so one row can give several
            // warnings.
            if (MacroTokenAt(upper, at) != nullptr) continue;
            if (const std::optional<MacroSuggestion> near = SuggestMacro(upper, at))
                warnings.push_back({static_cast<int32_t>(r + 1), static_cast<int32_t>(at + 1), near->message});
        }
    }
}

// A macro typed across column 80 is two pieces of text, one on each row.
void AcrossTheEdge(std::span<const BoardRow> rows, std::vector<ArtRefusal>& warnings) {
    // Each row is read with the one below it, so the last row starts no pair. Adding to r, rather
    // than subtracting from the unsigned size, keeps an empty art from wrapping round.
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        int32_t from = ScreenColumns;
        while (from > 1 && !IsBlankCell(rows[r][static_cast<size_t>(from - 2)])) --from;
        // The walk to the left never looked at column 80 itself; if that cell is blank, nothing
        // typed touches the edge.
        if (IsBlankCell(rows[r][ScreenColumns - 1])) continue;
        // Ends as the number of non-blank cells that open the next row, which is also the column
        // of the last of them.
        int32_t to = 0;
        while (to < ScreenColumns && !IsBlankCell(rows[r + 1][static_cast<size_t>(to)])) ++to;
        if (to == 0) continue;
        const std::string tail = RowText(rows[r], from, ScreenColumns);
        const std::string joined = tail + RowText(rows[r + 1], 1, to);
        // Only starts in the tail are tried, since a token that begins on the next row lies whole
        // there. With a tail of 5 characters, a token of 6 at offset 1 ends at 7 and crosses; one
        // of 4 ends at 5 and does not.
        for (size_t at = 0; at < tail.size(); ++at) {
            const auto crosses = [&](std::string_view token) {
                return at + token.size() > tail.size() && TokenMatchesAt(joined, at, token);
            };
            const bool percent = crosses(PercentToken);
            const auto entry = std::find_if(MacroCatalogue.begin(), MacroCatalogue.end(),
                                            [&](const MacroEntry& e) { return crosses(e.token); });
            if (!percent && entry == MacroCatalogue.end()) continue;
            // If `percent` is false, the test above has made sure that `entry` points at a
            // catalogue entry.
            const std::string token(percent ? PercentToken : entry->token);
            warnings.push_back({static_cast<int32_t>(r + 1), from + static_cast<int32_t>(at),
                                token + " is typed across column 80: the board reads the two rows apart and shows "
                                        "both pieces as text; type it on one row"});
            // One warning for each pair of rows, for the leftmost token that crosses.
            break;
        }
    }
}

// A frame glyph between typed characters ends the span there: the two sides are read apart.
void FramesInSpans(std::span<const BoardRow> rows, const ArtLayout& layout, std::vector<ArtRefusal>& warnings) {
    for (const LiveField& field : layout.fields) {
        const BoardRow& row = rows[static_cast<size_t>(field.row - 1)];
        // The cells just outside the span on either side. The check needs a neighbour on both
        // sides of the glyph, so columns 1 and 80 are left out.
        for (const int32_t c : {field.first - 1, field.spanEnd + 1}) {
            if (c < 2 || c >= ScreenColumns || IsBlankCell(row[static_cast<size_t>(c - 1)])) continue;
            const ScreenCell before = row[static_cast<size_t>(c - 2)], after = row[static_cast<size_t>(c)];
            // A neighbour that itself ends a span means the glyph belongs to a border or a fill.
            // For a span that ends at column 15, the glyph at 16 is reported only if 15 and 17
            // both hold ordinary characters.
            if (EndsLiveSpan(before) || EndsLiveSpan(after)) continue;
            warnings.push_back({field.row, c,
                                "a frame glyph typed between characters ends the live span here: what stands on "
                                "its other side is read apart, as text"});
        }
    }
}
}  // namespace

// The fields must have been through MeasureFields: their widest values are copied as they stand,
// and a field still at 0 would show that width and never be reported as cut.
ArtMap MapArt(std::span<const BoardRow> rows, const ArtLayout& layout, const ArtSurprises& surprises) {
    ArtMap map;
    map.block = layout.block;
    for (const LiveField& field : layout.fields) {
        std::string typed;
        for (const SpanSegment& segment : field.segments) typed += segment.text;
        map.fields.push_back({field.row, field.first, field.fieldEnd, field.widest, PartOf(layout, field.row), typed});
    }
    CutValues(layout, map.warnings);
    Misspelt(rows, map.warnings);
    AcrossTheEdge(rows, map.warnings);
    FramesInSpans(rows, layout, map.warnings);
    for (const ArtPoint& point : surprises.nearestColours)
        map.warnings.push_back({point.row, point.column,
                                "256-colour or 24-bit colours from here on the row are drawn as the nearest of the "
                                "board's 16"});
    for (const ArtPoint& point : surprises.darkened)
        map.warnings.push_back({point.row, point.column,
                                "a bright background from here on the row is drawn on its dark counterpart, as the "
                                "board shows no bright background behind this glyph"});
    // The passes add their warnings one after another, so only this sort brings them into reading
    // order; being stable, it keeps the order of the passes for warnings on the same cell.
    std::stable_sort(map.warnings.begin(), map.warnings.end(), [](const ArtRefusal& a, const ArtRefusal& b) {
        return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
    return map;
}

void MoveMapDown(ArtMap& map, int32_t rows) {
    for (MapField& field : map.fields) field.row += rows;
    // A warning on row 0 belongs to no row; shifting it would give it a false place.
    for (ArtRefusal& warning : map.warnings)
        if (warning.row > 0) warning.row += rows;
    // Moving the first row is enough for the block, as its last row and the area's end are
    // computed from it.
    if (map.block) map.block->firstRow += rows;
}

std::string MapLines(const ArtMap& map) {
    std::string lines;
    for (const MapField& field : map.fields) {
        lines += "row " + std::to_string(field.row) + ", columns " + std::to_string(field.first) + " to " +
                 std::to_string(field.last) + ": " + std::string(PartNames[static_cast<size_t>(field.part)]) +
                 " field " + field.typed + ", values up to " + std::to_string(field.width) + " characters\n";
    }
    if (map.block) {
        const CallerBlock& block = *map.block;
        const int32_t last = block.firstRow + block.height - 1;
        lines += (block.height == 1 ? "row " + std::to_string(block.firstRow)
                                    : "rows " + std::to_string(block.firstRow) + " to " + std::to_string(last)) +
                 ", columns " + std::to_string(block.firstColumn) + " to " + std::to_string(block.lastColumn) +
                 ": the caller block, copied for every caller\n";
        // The area starts on the block's own first row: firstRow 5, height 2 and capacity 3 print
        // as rows 5 to 10, holding 3 callers.
        lines += "rows " + std::to_string(block.firstRow) + " to " + std::to_string(block.AreaEnd()) +
                 ": the list area, which holds " + std::to_string(block.capacity) +
                 (block.capacity == 1 ? " caller\n" : " callers\n");
    }
    return lines;
}

std::string WarningLines(const ArtMap& map) {
    std::string lines;
    for (const ArtRefusal& warning : map.warnings) {
        // A copy takes the prefix, so the map's own messages stay bare. The prefix goes in before
        // Text() is called and therefore lands after the row and column.
        ArtRefusal shown = warning;
        shown.message = "warning: " + shown.message;
        lines += shown.Text() + "\n";
    }
    return lines;
}

std::string MapData(const ArtMap& map) {
    std::string data;
    const auto item = [&](std::string_view kind, std::initializer_list<int32_t> numbers) {
        data += kind;
        for (const int32_t n : numbers) {
            data += '\t';
            data += std::to_string(n);
        }
        data += '\n';
    };
    // The part is written as its number, so reordering MapPart would change what a reader of these
    // lines gets.
    for (const MapField& field : map.fields)
        item("field", {field.row, field.first, field.last, static_cast<int32_t>(field.part)});
    // Without a block neither line is written, and a reader has to accept field lines alone.
    if (map.block) {
        const CallerBlock& b = *map.block;
        item("block", {b.firstRow, b.firstRow + b.height - 1, b.firstColumn, b.lastColumn});
        item("area", {b.firstRow, b.AreaEnd(), b.capacity});
    }
    return data;
}
