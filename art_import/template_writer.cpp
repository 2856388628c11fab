#include "art_import/template_writer.h"

#include <algorithm>
#include <vector>

#include "art_import/graphics_oracle.h"
#include "macros/template_lexicon.h"
#include "template/list_area_note.h"
#include "template/template_loader.h"
#include "terminal/escape_interpreter.h"
#include "terminal/glyph_characters.h"

namespace {
constexpr size_t LineLimit = 255;
constexpr size_t EndReserve = 5;    // a position on a row, which ends a line whose cursor is not known
constexpr int32_t MarkerLines = 3;  // [HEADER_BEGIN], [USER] and [HEADER_END]
constexpr TextAttribute ClearedAttribute = StartAttribute;
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view OnlineDirective = "ONLINE=";  // the caller block's line as the callers on line print it
constexpr int32_t SpacesForAMove = 3;                    // a gap this short in light grey on black is written as blanks

std::string Csi(const std::string& parameters, FinalCharacter final) {
    return "\x1B[" + parameters + static_cast<char>(final);
}
std::string Count(int32_t n, FinalCharacter final) { return Csi(n == 1 ? "" : std::to_string(n), final); }
std::string Absolute(int32_t row, int32_t column) {
    std::string parameters = std::to_string(row);
    if (column != 1) {
        parameters += ';';
        parameters += std::to_string(column);
    }
    return Csi(parameters, FinalCharacter::CursorPosition);
}
const std::string NoMove = Csi("0", FinalCharacter::CursorForward);  // breaks a macro token apart
const std::string Restore = Csi("", FinalCharacter::RestoreCursor);
const std::string Save = Csi("", FinalCharacter::SaveCursor);
const std::string Home = Csi("", FinalCharacter::CursorPosition);
const std::string ClearRow = Csi("", FinalCharacter::ClearToEndOfRow);
// "J" is read as "m", and graphics code 2 clears the screen.
const std::string ClearScreen =
    Csi(std::to_string(static_cast<int>(GraphicsCode::ClearScreen)), FinalCharacter::GraphicsToo);

// Typed text keeps "@" or "$" apart from a name character after it, so that no word of it reads as
// a macro, misspelt or not.
bool StartsMacroWord(uint8_t before, uint8_t ch) {
    return (before == MacroLead || before == PercentLead) && IsNameCharacter(ch);
}
// Two glyphs whose bytes would begin a UTF-8 character: kept apart, so that no line reads as text
// saved in UTF-8.
// A pair of two bytes counts only as a character the board has a glyph for.
bool ContinuesUtf8(uint8_t before, uint8_t ch) {
    if (before < 0xC2 || before > 0xF4 || ch < 0x80 || ch > 0xBF) return false;
    if (before >= 0xE0) return true;
    const auto code = static_cast<char32_t>((before & 0x1F) << 6 | (ch & 0x3F));
    return Cp437ByteOfCharacter(code).has_value();
}
bool KeptApart(uint8_t before, uint8_t ch) { return StartsMacroWord(before, ch) || ContinuesUtf8(before, ch); }

// A line may begin with a glyph only where it makes no directive or marker of the line.
bool SafeFirstByte(uint8_t ch) { return ch != ' ' && ch != MarkerLead && !IsDirectiveLead(UpCaseChar(ch)); }

bool StartsUnsafely(const std::string& text) { return !text.empty() && !SafeFirstByte(static_cast<uint8_t>(text[0])); }

// Whether `text` followed by `added` ends, blanks aside, in "]": such a line takes a break behind it.
bool ClosesLikeMarker(std::string_view text, std::string_view added = {}) {
    if (added.find_first_not_of(' ') != std::string_view::npos) text = added;
    const size_t last = text.find_last_not_of(' ');
    return last != std::string_view::npos && text[last] == ']';
}

// A line as written: a break in front where it would start unsafely, and behind where its last
// non-blank byte is "]", so that it reads as no marker misspelt.
std::string Guarded(const std::string& line) {
    return (StartsUnsafely(line) ? NoMove : "") + line + (ClosesLikeMarker(line) ? NoMove : "");
}

// Text the board writes as it stands, and what it may grow to once its macros are filled.
struct Piece {
    std::string text;
    size_t cost = 0;
    std::string resume;                // puts the cursor where the piece begins, for a piece that starts a line
    std::vector<ArtOrigin> origins{};  // from the start of `text`
};

// Origins of `from`'s bytes as they land `shift` bytes further on.
void AppendOrigins(std::vector<ArtOrigin>& to, const std::vector<ArtOrigin>& from, size_t shift) {
    for (ArtOrigin origin : from) {
        origin.at += shift;
        to.push_back(origin);
    }
}

// One row's drawing: a row of the screen, or row `copyRow` of a caller's copy, which only the
// saved cursor places.
// The columns where a copy must draw its cell: a row of the list area has another there.

class RowDrawer {
public:
    RowDrawer(GraphicsOracle& oracle, int32_t screenRow, int32_t copyRow, const CopyMask* copyMask = nullptr)
        : graphics(oracle), row(screenRow), copy(copyRow), mask(copyMask) {}

    // The cursor stands at column 1 of the row (a line end or a restore put it there).
    void StartsAtColumnOne() {
        known = true;
        column = 1;
    }

    void Cells(const BoardRow& cells, const std::vector<const LiveField*>& fields, int32_t from, int32_t to) {
        for (int32_t c = from; c <= to; ++c) {
            const auto field = std::find_if(fields.begin(), fields.end(), [&](auto* f) { return f->first == c; });
            if (field != fields.end()) {
                Field(cells, **field);
                c = (*field)->fieldEnd;
                continue;
            }
            const ScreenCell cell = cells[static_cast<size_t>(c - 1)];
            if (!NeedsDrawing(c, cell)) continue;
            Begin();
            Position(c);
            Glyph(cell);
            End();
        }
    }

    // Ends the row so that the line end puts the cursor on the next row's column 1.
    // What ends the row's last line so that its line end moves on from the row, unwrapped: a
    // position where the cursor is not known. Kept apart, for a stream places the next row anyway.
    std::string EndOnRow() {
        if (known && column <= ScreenColumns) return {};
        return Absolute(row, 1);
    }

    bool CursorKnown() const { return known && column <= ScreenColumns; }
    std::vector<Piece> pieces;

private:
    // A screen row starts cleared; a copy lands on a row of the list area, which differs from the
    // block only where the mask says. Where a value may have run, everything is drawn.
    bool NeedsDrawing(int32_t c, const ScreenCell& cell) const {
        if (c <= dirtyUntil) return true;
        if (mask) return (*mask)[static_cast<size_t>(c)];
        return cell.glyph != BlankGlyph || cell.attribute != ClearedAttribute;
    }

    void Begin() {
        piece = Piece{};
        if (copy == 0 && known && column <= ScreenColumns) piece.resume = Absolute(row, column);
    }
    void End() {
        piece.cost += piece.text.size();
        if (!piece.text.empty()) pieces.push_back(std::move(piece));
    }

    // The bytes from here on draw the cell at `at` of the row.
    void Mark(int32_t at) { piece.origins.push_back({piece.text.size(), row, at}); }

    void Position(int32_t target) {
        if (known && column == target) return;
        Mark(target);
        if (known && column <= ScreenColumns && target > column) {
            const int32_t gap = target - column;
            if (!mask && graphics.Current() == ClearedAttribute && gap <= SpacesForAMove) {
                while (column < target) Glyph({BlankGlyph, ClearedAttribute});
                return;
            }
            piece.text += Count(gap, FinalCharacter::CursorForward);
        } else if (known && column <= ScreenColumns) {
            piece.text += Count(column - target, FinalCharacter::CursorBack);
        } else if (copy == 0) {
            piece.text += Absolute(row, target);
        } else {
            piece.text += Restore + graphics.Reset();
            if (copy > 1) piece.text += Count(copy - 1, FinalCharacter::CursorDown);
            if (target > 1) piece.text += Count(target - 1, FinalCharacter::CursorForward);
        }
        known = true;
        column = target;
        lastGlyph = 0;
    }

    void Attribute(TextAttribute attribute) {
        const std::string change = graphics.To(attribute);
        if (!change.empty()) {
            piece.text += change;
            lastGlyph = 0;
        }
    }

    void Glyph(const ScreenCell& cell) {
        Mark(column);
        Attribute(cell.attribute);
        if (KeptApart(lastGlyph, cell.glyph)) piece.text += NoMove;
        piece.text += static_cast<char>(cell.glyph);
        lastGlyph = cell.glyph;
        if (++column > ScreenColumns) known = false;  // wrapped: the next piece positions the cursor itself
    }

    // Literal text of a live span, each macro word kept apart.
    void Literal(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            if (i > 0 && KeptApart(static_cast<uint8_t>(text[i - 1]), static_cast<uint8_t>(text[i])))
                piece.text += NoMove;
            piece.text += text[i];
        }
    }

    // The span's cells blank in its first macro's colour, the rest of the field as drawn, then the
    // span's text from its first column, for the board to fill. What follows is positioned anew.
    void Field(const BoardRow& cells, const LiveField& field) {
        Begin();
        for (int32_t c = field.first + std::max(field.shortest, 0); c <= field.fieldEnd; ++c) {
            const bool typed = c <= field.spanEnd;
            const ScreenCell wanted =
                typed ? ScreenCell{BlankGlyph, field.blankAttribute} : cells[static_cast<size_t>(c - 1)];
            // Under a typed cell a copy finds the block's spans cleared, a screen row nothing yet.
            if (!NeedsDrawing(c, wanted)) continue;
            Position(c);
            Glyph(wanted);
        }
        Position(field.first);
        size_t typed = 0;
        const SpanSegment* before = nullptr;
        for (const SpanSegment& segment : field.segments) {
            Mark(field.first + static_cast<int32_t>(typed));
            Attribute(segment.attribute);
            // A name character right after a macro without argument reads as part of its name: the board
            // does the same either way, and the template says which is meant.
            if (before && before->macro && before->text.back() != ')' &&
                IsNameCharacter(static_cast<uint8_t>(segment.text[0])) && piece.text.back() == before->text.back())
                piece.text += NoMove;
            if (segment.macro) {
                piece.text += segment.text;
            } else {
                Literal(segment.text);
            }
            typed += segment.text.size();
            before = &segment;
        }
        piece.cost = field.Growth();
        End();
        // A value of one length in every run (a width pads it) leaves the cursor where it ends;
        // any other is positioned anew.
        const int32_t after = field.first + field.widest;
        known = field.shortest == field.widest && after <= ScreenColumns;
        column = after;
        lastGlyph = 0;
        dirtyUntil = std::max(dirtyUntil, field.Reach());
    }

    GraphicsOracle& graphics;
    int32_t row;
    int32_t copy;  // 0: a screen row
    const CopyMask* mask;
    Piece piece;
    bool known = false;
    int32_t column = 1;
    int32_t dirtyUntil = 0;  // a value may have written up to here: blanks are drawn, not skipped
    uint8_t lastGlyph = 0;
};

// A template line and the rows it draws.
struct Line {
    std::string text;
    size_t cost = 0;
    int32_t firstRow = 0;
    int32_t lastRow = 0;
    std::vector<ArtOrigin> origins{};

    void Append(const Piece& piece) {
        AppendOrigins(origins, piece.origins, text.size());
        text += piece.text;
        cost += piece.cost;
    }
};

// One row's drawing, before it is laid into lines.
struct RowPieces {
    int32_t row;
    std::vector<Piece> pieces;
    std::string end;  // a row's own line closes with it
};

bool FillsPercent(const std::string& text) { return UpperCasedLine(text).find(PercentToken) != std::string::npos; }

// Lays rows into lines: one row a line (more when a row needs them) up to `streamFrom`, and from
// there on as one stream that fills every line, each row placed anew. The board fills only one
// "$PERCENT(" a line: a stream line takes no second.
std::vector<Line> Lay(const std::vector<RowPieces>& rows, size_t streamFrom) {
    std::vector<Line> lines;
    Line line;
    const auto close = [&](const Piece& next, int32_t row) {
        if (next.resume.empty()) line.text += Absolute(row, 1);  // the line ends on its row, never wrapped
        lines.push_back(line);
        line = Line{next.resume, next.resume.size(), row, row, {{0, row, 1}}};
    };
    for (size_t k = 0; k < rows.size(); ++k) {
        const int32_t row = rows[k].row;
        const bool streaming = k > streamFrom;
        if (!streaming) {
            if (k > 0) lines.push_back(line);  // an empty row is an empty line: its line end moves on
            line = Line{"", 0, row, row};
            if (!rows[k].pieces.empty() && StartsUnsafely(rows[k].pieces.front().text)) line.text = NoMove;
            line.cost = NoMove.size();
        } else {
            const Piece toRow{Absolute(row, 1), Absolute(row, 1).size(), "", {{0, row, 1}}};
            const size_t before = rows[k - 1].end.size();  // not needed where the next row is placed
            if (line.cost - before + toRow.cost > LineLimit) {
                lines.push_back(line);
                line = Line{"", 0, row, row};
            } else {
                line.text.resize(line.text.size() - before);
                line.cost -= before;
            }
            line.Append(toRow);
        }
        const std::vector<Piece>& pieces = rows[k].pieces;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            // Room for what must follow on this line: a position where the next piece needs one on
            // a new line, or the row's end.
            size_t after = i + 1 < pieces.size() ? (pieces[i + 1].resume.empty() ? EndReserve : 0) : rows[k].end.size();
            // A line that nothing follows on gets its break behind a closing "]".
            if (after == 0 && ClosesLikeMarker(line.text, piece.text)) after = NoMove.size();
            const bool secondPercent = FillsPercent(piece.text) && FillsPercent(line.text);
            if (!line.text.empty() && (line.cost + piece.cost + after > LineLimit || (streaming && secondPercent)))
                close(piece, row);
            line.Append(piece);
        }
        line.text += rows[k].end;
        line.cost += rows[k].end.size();
        line.lastRow = row;
    }
    if (!rows.empty()) lines.push_back(line);
    return lines;
}

std::vector<const LiveField*> FieldsOfRow(const ArtLayout& layout, int32_t row) {
    std::vector<const LiveField*> fields;
    for (const LiveField& field : layout.fields)
        if (field.row == row) fields.push_back(&field);
    return fields;
}

// The drawing of rows [from, to] of the screen, each starting where the line end before it leaves
// the cursor. `live` says whether a row's fields are filled or shown as typed.
std::vector<RowPieces> DrawScreenRows(GraphicsOracle& graphics, std::span<const BoardRow> rows, const ArtLayout& layout,
                                      int32_t from, int32_t to, bool (*live)(const ArtLayout&, int32_t)) {
    std::vector<RowPieces> drawn;
    for (int32_t r = from; r <= to; ++r) {
        RowDrawer drawer(graphics, r, 0);
        drawer.StartsAtColumnOne();
        const auto fields = live(layout, r) ? FieldsOfRow(layout, r) : std::vector<const LiveField*>{};
        drawer.Cells(rows[static_cast<size_t>(r - 1)], fields, 1, ScreenColumns);
        std::string end = drawer.EndOnRow();
        drawn.push_back({r, std::move(drawer.pieces), std::move(end)});
    }
    return drawn;
}

bool OutsideBlock(const ArtLayout& layout, int32_t row) {
    return !layout.block || row < layout.block->firstRow || row >= layout.block->firstRow + layout.block->height;
}
bool Always(const ArtLayout&, int32_t) { return true; }

// One line for a caller's whole copy: it starts from the saved cursor, moves it on by one block
// and ends at the top, so that its line end never scrolls.
Line BlockLine(GraphicsOracle& graphics, std::span<const BoardRow> rows, const ArtLayout& layout) {
    const CallerBlock& block = *layout.block;
    Line line{"", 0, block.firstRow, block.firstRow + block.height - 1};
    for (int32_t j = 1; j <= block.height; ++j) {
        const int32_t r = block.firstRow + j - 1;
        const BoardRow& model = rows[static_cast<size_t>(r - 1)];
        const CopyMask mask = CopyDraws(rows, block, j - 1);
        RowDrawer drawer(graphics, r, j, &mask);
        line.origins.push_back({line.text.size(), r, block.firstColumn});
        line.text += Restore + graphics.Reset() + (j > 1 ? Count(j - 1, FinalCharacter::CursorDown) : "");
        drawer.StartsAtColumnOne();
        drawer.Cells(model, FieldsOfRow(layout, r), block.firstColumn, block.lastColumn);
        for (const Piece& piece : drawer.pieces) {
            line.Append(piece);
            line.cost -= piece.text.size();
        }
    }
    // Moving on by a block is the last copy row's doing.
    line.origins.push_back({line.text.size(), block.firstRow + block.height - 1, block.firstColumn});
    line.text += Restore + graphics.Reset() + Count(block.height, FinalCharacter::CursorDown) + Save + Home;
    line.cost += line.text.size();  // the values' growth, and every byte
    return line;
}

// The block's line as the ONLINE directive's value too, whose line holds the keyword as well.
size_t WrittenBudget() { return LineLimit - OnlineDirective.size(); }
bool FitsTheBoard(const Line& block) { return block.cost <= LineLimit && block.text.size() <= WrittenBudget(); }
std::string BlockLength(const Line& block) {
    return std::to_string(block.cost) + " of the board's " + std::to_string(LineLimit) + " characters once filled, " +
           std::to_string(block.text.size()) + " of " + std::to_string(WrittenBudget()) + " as written beside ONLINE=";
}

std::string RowsText(int32_t first, int32_t last) {
    return first == last ? "row " + std::to_string(first)
                         : "rows " + std::to_string(first) + " to " + std::to_string(last);
}

// Which rows share lines, for the sysop who looks for a row in the template.
std::string Explain(const std::vector<Line>& lines, int32_t firstLineNumber, size_t needed, size_t budget) {
    std::string shared;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].firstRow == lines[i].lastRow) continue;  // one row, or none
        size_t last = i;
        while (last + 1 < lines.size() && lines[last + 1].firstRow <= lines[last].lastRow) ++last;
        shared += (shared.empty() ? "" : ", ") + RowsText(lines[i].firstRow, lines[last].lastRow) + " on lines " +
                  std::to_string(firstLineNumber + static_cast<int32_t>(i)) + " to " +
                  std::to_string(firstLineNumber + static_cast<int32_t>(last));
        i = last;
    }
    if (shared.empty()) return {};
    return "at one row a line the art needs " + std::to_string(needed) + " drawing lines, and " +
           std::to_string(budget) + " of the board's " + std::to_string(TemplateLineCapacity) +
           " are left beside the notes and markers: packed " + shared + "\n";
}

// The template's sections as lines: the header, the caller block's line, the footer after the
// line that clears below the list area.
struct Sections {
    std::vector<Line> header;
    std::optional<Line> block;
    std::optional<Line> clearing;
    std::vector<Line> footer;
    size_t needed = 0;     // drawing lines at one row a line
    bool rowsNote = true;  // the first line says where the rows begin
};

// The header's and footer's lines within `budget`: as few rows packed as fit, the header's last
// ones first, then the footer's. `toBlock` ends the header.
bool LayWithin(const std::vector<RowPieces>& headerRows, const std::vector<RowPieces>& footerRows, size_t budget,
               const std::string& toBlock, Sections& sections) {
    std::vector<Line>& header = sections.header;
    std::vector<Line>& footer = sections.footer;
    header = Lay(headerRows, headerRows.size());
    footer = Lay(footerRows, footerRows.size());
    sections.needed = header.size() + footer.size();
    for (size_t from = headerRows.size(); header.size() + footer.size() > budget && from-- > 0;)
        header = Lay(headerRows, from);
    for (size_t from = footerRows.size(); header.size() + footer.size() > budget && from-- > 0;)
        footer = Lay(footerRows, from);
    if (header.back().cost + toBlock.size() > LineLimit) header.push_back(Line{"", 0, 0, 0});
    header.back().text += toBlock;
    return header.size() + footer.size() <= budget;
}

// The whole template: the notes, the ONLINE line, the markers and the sections.
WrittenTemplate Assemble(const Sections& sections, const ArtLayout& layout, int32_t rowCount, size_t budget) {
    const bool packed = sections.needed > budget;
    std::vector<std::string> notes;
    const int32_t firstDrawingLine =
        (sections.rowsNote ? 1 : 0) + (layout.block ? 1 : 0) + (sections.block ? 1 : 0) + 2;
    if (sections.rowsNote) {
        notes.push_back("drawn " + RowsText(1, rowCount) + ": one screen row a template line from line " +
                        std::to_string(firstDrawingLine) + (packed ? ", some rows packed" : ""));
    }
    if (layout.block) {
        const CallerBlock& b = *layout.block;
        notes.push_back(WriteListAreaNote({b.firstRow, b.AreaEnd(), b.capacity, b.height}));
    }
    std::string packing;
    if (packed) {
        // The footer's lines follow [USER], the block's line, [HEADER_END] and the clearing line.
        const auto footerStart = firstDrawingLine + static_cast<int32_t>(sections.header.size()) + 4;
        packing = Explain(sections.header, firstDrawingLine, sections.needed, budget) +
                  Explain(sections.footer, footerStart, sections.needed, budget);
    }
    WrittenTemplate written;
    written.packing = std::move(packing);
    if (sections.block) {
        written.blockLength = "the caller block's line takes " + BlockLength(*sections.block);
    }
    std::string& text = written.bytes;
    const auto raw = [&](const std::string& line, const std::vector<ArtOrigin>& origins = {}, size_t shift = 0) {
        text += line + std::string(LineEnd);
        AppendOrigins(written.origins.emplace_back(), origins, shift);
    };
    const auto add = [&](const Line& line) {
        raw(Guarded(line.text), line.origins, StartsUnsafely(line.text) ? NoMove.size() : 0);
    };
    for (const std::string& note : notes) raw(note);
    if (layout.block) written.listAreaNoteLine = static_cast<int32_t>(notes.size());
    if (sections.block)
        raw(std::string(OnlineDirective) + sections.block->text, sections.block->origins, OnlineDirective.size());
    raw("[HEADER_BEGIN]");
    for (const Line& line : sections.header) add(line);
    raw("[USER]");
    if (sections.block) add(*sections.block);
    raw("[HEADER_END]");
    if (sections.clearing) add(*sections.clearing);
    for (const Line& line : sections.footer) add(line);
    return written;
}
}  // namespace

ArtOrigin ArtPlaceOf(const WrittenTemplate& written, int32_t line, int32_t column) {
    if (line < 1 || static_cast<size_t>(line) > written.origins.size()) return {};
    const std::vector<ArtOrigin>& origins = written.origins[static_cast<size_t>(line - 1)];
    if (origins.empty()) return {};
    const size_t at = column > 0 ? static_cast<size_t>(column - 1) : 0;
    const auto after = std::upper_bound(origins.begin(), origins.end(), at,
                                        [](size_t byte, const ArtOrigin& origin) { return byte < origin.at; });
    return after == origins.begin() ? origins.front() : *(after - 1);
}

bool BoardDrawsGlyph(uint8_t glyph) { return !IsActedOnByte(glyph); }

std::variant<WrittenTemplate, ArtRefusal> WriteArtTemplate(std::span<const BoardRow> rows, const ArtLayout& layout) {
    GraphicsOracle graphics;
    const int32_t rowCount = static_cast<int32_t>(rows.size());
    const int32_t headerEnd = layout.block ? layout.block->AreaEnd() : rowCount;
    // The board homes on its clearing; a VT terminal keeps the cursor where it was.
    const std::string setUp = graphics.Reset() + ClearScreen + Home;
    std::vector<RowPieces> headerRows = DrawScreenRows(graphics, rows, layout, 1, headerEnd, OutsideBlock);
    headerRows.front().pieces.insert(headerRows.front().pieces.begin(), Piece{setUp, setUp.size(), ""});
    Sections sections;
    std::vector<RowPieces> footerRows;
    if (layout.block) {
        sections.block = BlockLine(graphics, rows, layout);
        if (!FitsTheBoard(*sections.block)) {
            return ArtRefusal{layout.block->firstRow, layout.block->firstColumn,
                              "the caller block's line would take " + BlockLength(*sections.block) +
                                  ", past what the board holds: give the block fewer colours or narrower fields"};
        }
        // Callers past the area may have drawn anywhere below it: it is cleared and drawn again.
        Line clearing{graphics.Reset(), 0, 0, 0};  // draws no row of the art
        for (int32_t r = headerEnd + 1; r <= ScreenRows; ++r) clearing.text += Absolute(r, 1) + ClearRow;
        clearing.text += Absolute(std::max(headerEnd, 1), 1);
        sections.clearing = clearing;
        footerRows = DrawScreenRows(graphics, rows, layout, headerEnd + 1, rowCount, Always);
    }
    const int32_t fixedLines = MarkerLines + (layout.block ? 2 : 1) + (layout.block ? 3 : 0);
    size_t budget = static_cast<size_t>(TemplateLineCapacity - fixedLines);
    const std::string toBlock = layout.block ? Absolute(layout.block->firstRow, 1) + Save : "";
    // Art too rich for the lines gives up the rows' note before it gives up a row.
    bool fits = LayWithin(headerRows, footerRows, budget, toBlock, sections);
    if (!fits && !layout.block) {
        sections.rowsNote = false;
        fits = LayWithin(headerRows, footerRows, ++budget, toBlock, sections);
    }
    if (!fits) return ArtRefusal{0, 0, "drawing them would take more than the template's 50 lines of 255 characters"};
    return Assemble(sections, layout, rowCount, budget);
}
