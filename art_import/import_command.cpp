#include "art_import/import_command.h"

#include <algorithm>
#include <vector>

#include "art_import/art_canvas.h"
#include "art_import/board_cells.h"
#include "art_import/filled_fields.h"
#include "art_import/template_writer.h"
#include "check/template_check.h"
#include "run/program_run.h"
#include "run/widest_callers.h"
#include "text/exit_codes.h"
#include "text/hex_text.h"

namespace {
constexpr ClockReading CheckClock{2024, 3, 21, 9, 5};  // the art draws nothing that depends on it
constexpr int32_t LastValueColumn = ScreenColumns;

std::string Hex(uint8_t value) { return HexText(value, 2); }

std::string RowsText(int32_t first, int32_t last) {
    return first == last ? "row " + std::to_string(first)
                         : "rows " + std::to_string(first) + " to " + std::to_string(last);
}

std::string LeftOut(int32_t first, int32_t last, const std::string& why) {
    return RowsText(first, last) + " left out: " + why + "\n";
}

// What the SAUCE record asks for that the template cannot keep.
std::string SauceNotes(const SauceRecord& sauce) {
    std::string notes;
    if (!sauce.present) return notes;
    if (sauce.iceColours) notes += "the SAUCE record asks for iCE colours: blink is read as a bright background\n";
    if (sauce.letterSpacing == LetterSpacing::EightPixels || sauce.letterSpacing == LetterSpacing::NinePixels) {
        const bool eight = sauce.letterSpacing == LetterSpacing::EightPixels;
        notes += std::string("the SAUCE record asks for letters ") + (eight ? "8" : "9") +
                 " pixels apart; the board's screen uses its terminal's font: preview the template with --cell-width " +
                 (eight ? "8" : "9") + " to see it so\n";
    }
    return notes;
}

// The rows of the canvas to import, counted from 0, and the messages about the others.
std::pair<int32_t, int32_t> Window(const ArtCanvas& canvas, const std::optional<ArtRowWindow>& asked,
                                   std::string& messages) {
    if (!asked) {
        const int32_t count = std::min<int32_t>(MaxArtRows, canvas.rowCount);
        if (canvas.rowCount > count)
            messages += LeftOut(count + 1, canvas.rowCount,
                                "the screen shows " + std::to_string(MaxArtRows) + " rows of art without scrolling");
        return {0, count};
    }
    const int32_t first = std::min<int32_t>(asked->first, canvas.rowCount + 1) - 1;
    return {first, std::max(0, std::min<int32_t>(asked->last, canvas.rowCount) - first)};
}

// The fields whose values reach past the screen's edge: the board would wrap them.
std::string OutsideTheScreen(const ArtLayout& layout) {
    for (const LiveField& field : layout.fields) {
        if (field.Reach() <= LastValueColumn) continue;
        return "row " + std::to_string(field.row) + ", column " + std::to_string(field.first) +
               ": a value here can be " + std::to_string(field.widest) + " characters wide and run past column 80, " +
               "where the board wraps it onto the next row: give the macro a width or move it to the left";
    }
    return {};
}

// A field whose value holds a byte that the board's screen acts on: it would move the cursor.
std::string ActedOn(const ArtLayout& layout) {
    for (const LiveField& field : layout.fields) {
        if (field.actedOn < 0) continue;
        return "row " + std::to_string(field.row) + ", column " + std::to_string(field.first) +
               ": a value here can hold byte " + std::to_string(field.actedOn) +
               ", which the board acts on instead of drawing it: give the macro a drawable character";
    }
    return {};
}

// A block so low that the copies of the sample callers move the cursor down from row 25, which
// the board ignores: every copy starts below the last.
std::string BelowTheScreen(const ArtLayout& layout) {
    if (!layout.block) return {};
    const CallerBlock& block = *layout.block;
    const int32_t copies = CallerCopies(CheckClock, nullptr);
    if (block.firstRow + copies * block.height <= ScreenRows) return {};
    return "row " + std::to_string(block.firstRow) + ", column " + std::to_string(block.firstColumn) +
           ": the caller block is too low: the copies of the " + std::to_string(copies) +
           " sample callers would move the cursor down past row " + std::to_string(ScreenRows) +
           ", which the board ignores; move the block up";
}

// The importer and the check never disagree: a live-macro template that --check would find a
// fault in (with the samples) is refused with that finding instead of being written.
void RefuseWhatTheCheckFinds(ArtImport& result) {
    CheckInput check;
    check.clock = CheckClock;
    for (const Diagnostic& found : CheckTemplate(result.templateBytes, check)) {
        if (!IsErrorOrWarning(found)) continue;
        result.refusal = "the live macros cannot be kept without a fault in the template: line " +
                         std::to_string(found.line) + ": " + found.message + "; move or change the macros near it";
        result.templateBytes.clear();
        return;
    }
}

// A "$PERCENT(" whose arguments, once filled with a run's values, stop the board.
std::string StopRefusal(const PercentStop& stop) {
    const LiveField& field = *stop.field;
    int32_t column = field.first;
    for (const SpanSegment& segment : field.segments) {
        if (segment.macro && segment.text.find('$') == 0) break;
        column += static_cast<int32_t>(segment.text.size());
    }
    return "row " + std::to_string(field.row) + ", column " + std::to_string(column) +
           ": this $PERCENT( stops the board (exit " + std::to_string(stop.exitCode) +
           ") once its macros are filled with a run's values: " +
           (stop.exitCode == ExitWrongParameterCount ? "it must get 2 or 5 arguments, each a number"
                                                     : "give it totals, parts and a bar width the board can divide") +
           "; an argument of a macro with a width reads as a number";
}

std::string Verify(std::string_view bytes, std::span<const BoardRow> rows, const ArtLayout& layout,
                   const CallerDay* callers) {
    const ExpectedScreen expected = ExpectScreen(rows, layout, CheckClock, callers);
    return VerifyArtTemplate(bytes, expected, static_cast<int32_t>(rows.size()) + 1, callers);
}
}  // namespace

std::string VerifyArtTemplate(std::string_view templateBytes, std::span<const BoardRow> expected, int32_t cursorRow,
                              const CallerDay* callers) {
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = CheckClock;
    input.callers = callers;
    const RunOutput output = RunQuorvin(input);
    if (output.exitCode != 0)
        return "the preview of the template ends with exit code " + std::to_string(output.exitCode);
    for (size_t r = 0; r < ScreenRows; ++r) {
        for (size_t c = 0; c < ScreenColumns; ++c) {
            const ScreenCell want = r < expected.size() ? expected[r][c] : ScreenCell{BlankGlyph, StartAttribute};
            const ScreenCell shown = output.screen.cells[r][c];
            if (shown.glyph == want.glyph && shown.attribute == want.attribute) continue;
            return "row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) + " shows glyph " +
                   std::to_string(shown.glyph) + " in " + Hex(shown.attribute) + " instead of glyph " +
                   std::to_string(want.glyph) + " in " + Hex(want.attribute);
        }
    }
    if (output.screen.row != cursorRow || output.screen.column != 1) return "the cursor does not end below the art";
    return {};
}

ArtImport ImportArt(std::string_view art, const ImportRequest& request) {
    ArtImport result;
    const int32_t kept = request.rows ? request.rows->last : CanvasRowsKept;
    const ArtCanvas canvas = DrawArt(art, kept);
    if (canvas.rowCount == 0) {
        result.messages = "the art draws nothing\n";
        return result;
    }
    auto [first, count] = Window(canvas, request.rows, result.messages);
    if (count == 0) {
        result.messages += "the art has " + std::to_string(canvas.rowCount) + " rows, none of the rows asked for\n";
        return result;
    }
    result.messages += SauceNotes(canvas.sauce);
    BoardCells cells = ToBoardCells(canvas, first, count);
    result.messages += cells.messages;

    ArtLayout layout;
    if (request.keepMacros) {
        layout.fields = FindLiveFields(cells.rows);
        const std::optional<PercentStop> stop = MeasureFields(layout.fields, CheckClock, request.callers);
        std::string refusal = stop ? StopRefusal(*stop) : PlaceCallerBlock(cells.rows, layout).value_or("");
        if (refusal.empty()) refusal = OutsideTheScreen(layout);
        if (refusal.empty()) refusal = BelowTheScreen(layout);
        if (refusal.empty()) refusal = ActedOn(layout);
        if (refusal.empty()) refusal = ExpansionFault(layout);
        if (!refusal.empty()) {
            result.refusal = std::move(refusal);
            return result;
        }
    }
    std::string why;
    std::optional<WrittenTemplate> written;
    size_t rows = cells.rows.size();
    for (; rows > 0 && !(written = WriteArtTemplate(std::span(cells.rows).first(rows), layout, why)); --rows) {
        if (request.keepMacros) break;  // live fields keep their rows: nothing is left out
    }
    if (!written) {
        if (request.keepMacros) {
            result.refusal = why;
        } else {
            result.messages += "nothing could be imported\n";
        }
        return result;
    }
    if (rows < cells.rows.size())
        result.messages.insert(0, LeftOut(first + static_cast<int32_t>(rows) + 1, first + count, why));
    result.messages += written->packing;
    result.rows = static_cast<int32_t>(rows);
    result.templateBytes = std::move(written->bytes);
    const std::span<const BoardRow> drawn = std::span(cells.rows).first(rows);
    result.selfCheck = Verify(result.templateBytes, drawn, layout, nullptr);
    if (result.selfCheck.empty() && request.callers)
        result.selfCheck = Verify(result.templateBytes, drawn, layout, request.callers);
    if (result.selfCheck.empty() && layout.block)
        result.selfCheck = Verify(result.templateBytes, drawn, layout, &WidestCallerDay());
    if (request.keepMacros && !result.selfCheck.empty()) {
        // Live macros are kept only where the board draws the art cell for cell around them: a
        // shape the rules above do not foresee is refused with its place, never written wrong.
        result.refusal = "the live macros cannot be kept without changing the art: " + result.selfCheck +
                         "; move or change the macros near it";
        result.selfCheck.clear();
        result.templateBytes.clear();
    }
    if (request.keepMacros && result.refusal.empty()) RefuseWhatTheCheckFinds(result);
    return result;
}

ArtImport ImportArt(std::string_view art, std::optional<uint8_t> rowsAsked) {
    ImportRequest request;
    if (rowsAsked) request.rows = ArtRowWindow{1, *rowsAsked};
    return ImportArt(art, request);
}

ToolResult RunImportArtCommand(const ImportArtOptions& options, std::string_view art) {
    ToolResult result;
    ArtImport imported = ImportArt(art, options.request);
    const std::string name = ShownName(options.artPath) + ": ";
    size_t start = 0;
    while (start < imported.messages.size()) {
        const size_t end = imported.messages.find('\n', start);
        result.messages += name + imported.messages.substr(start, end - start + 1);
        start = end + 1;
    }
    if (!imported.refusal.empty()) {
        result.exitCode = ExitDataError;
        result.messages += name + "nothing written: " + imported.refusal + "\n";
    } else if (imported.rows == 0) {
        result.exitCode = ExitDataError;
    } else if (!imported.selfCheck.empty()) {
        result.exitCode = ExitSoftwareFault;
        result.messages += name + "internal error, nothing written: " + imported.selfCheck + "\n";
    } else {
        result.bytes = std::move(imported.templateBytes);
    }
    return result;
}
