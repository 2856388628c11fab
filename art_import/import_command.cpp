#include "art_import/import_command.h"

#include <algorithm>
#include <tuple>
#include <variant>
#include <vector>

#include "art_import/art_canvas.h"
#include "art_import/board_cells.h"
#include "art_import/filled_fields.h"
#include "art_import/template_writer.h"
#include "check/template_check.h"
#include "process/tool_input.h"
#include "run/program_run.h"
#include "run/widest_callers.h"
#include "text/exit_codes.h"
#include "text/hex_text.h"

namespace {
// Measuring, prediction and preview share this reading, so a macro that reads the clock gets the
// same value in all three.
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
    // The count is cut to 24 and the rest reported: 30 rows give {0, 24} and a note on rows 25 to
    // 30.
    if (!asked) {
        const int32_t count = std::min<int32_t>(MaxArtRows, canvas.rowCount);
        if (canvas.rowCount > count)
            messages += LeftOut(count + 1, canvas.rowCount,
                                "the screen shows " + std::to_string(MaxArtRows) + " rows of art without scrolling");
        return {0, count};
    }
    // Clamping first to one past the end turns a window below the art into count 0: with 10 rows,
    // 15 to 20 gives {10, 0}, while 5 to 30 gives {4, 6}.
    const int32_t first = std::min<int32_t>(asked->first, canvas.rowCount + 1) - 1;
    return {first, std::max(0, std::min<int32_t>(asked->last, canvas.rowCount) - first)};
}

// The fields whose values reach past the screen's edge: the board would wrap them. The check finds
// the wrap too, but of the whole line; this names the field and the width its value takes.
std::optional<ArtRefusal> OutsideTheScreen(const ArtLayout& layout) {
    for (const LiveField& field : layout.fields) {
        if (field.Reach() <= LastValueColumn) continue;
        return ArtRefusal{field.row, field.first,
                          "a value here can be " + std::to_string(field.widest) +
                              " characters wide and run past column 80, where the board wraps it onto the next row: "
                              "give the macro a width or move it to the left"};
    }
    return std::nullopt;
}

// A field whose value holds a byte that the board's screen acts on: it would move the cursor.
std::optional<ArtRefusal> ActedOn(const ArtLayout& layout) {
    for (const LiveField& field : layout.fields) {
        if (field.actedOn < 0) continue;
        return ArtRefusal{field.row, field.first,
                          "a value here can hold byte " + std::to_string(field.actedOn) +
                              ", which the board acts on instead of drawing it: give the macro a drawable character"};
    }
    return std::nullopt;
}

// The cells to import: the window of rows asked for, as the board can draw them.
struct ArtRows {
    std::vector<BoardRow> rows;
    int32_t first = 0;  // the window's first row of the art, counted from 0
    std::vector<ArtPoint> nearestColours;
    std::vector<ArtPoint> darkened;
    ArtSurprises Surprises() const { return {nearestColours, darkened}; }
};

// The points of the art's rows that fall in the window, as rows of the window.
std::vector<ArtPoint> InWindow(const std::vector<ArtPoint>& points, int32_t first, int32_t count) {
    std::vector<ArtPoint> kept;
    for (const ArtPoint& point : points)
        if (point.row > first && point.row <= first + count) kept.push_back({point.row - first, point.column});
    return kept;
}

std::optional<ArtRows> RowsToImport(std::string_view art, const std::optional<ArtRowWindow>& asked,
                                    std::string& messages) {
    const ArtCanvas canvas = DrawArt(art, asked ? asked->last : CanvasRowsKept);
    if (canvas.rowCount == 0) {
        messages += "the art draws nothing\n";
        return std::nullopt;
    }
    const auto [first, count] = Window(canvas, asked, messages);
    if (count == 0) {
        messages += "the art has " + std::to_string(canvas.rowCount) + " rows, none of the rows asked for\n";
        return std::nullopt;
    }
    messages += SauceNotes(canvas.sauce);
    BoardCells cells = ToBoardCells(canvas, first, count);
    messages += cells.messages;
    return ArtRows{std::move(cells.rows), first, InWindow(canvas.nearestColours, first, count),
                   InWindow(cells.darkened, first, count)};
}

// The live fields, their widths and the caller block, or the first refusal of the importer's own.
std::optional<ArtRefusal> LayOut(std::span<const BoardRow> rows, const CallerDay* callers, ArtLayout& layout) {
    layout.fields = FindLiveFields(rows);
    std::optional<ArtRefusal> refusal = MeasureFields(layout.fields, CheckClock, callers);
    if (!refusal) refusal = PlaceCallerBlock(rows, layout);
    if (!refusal) refusal = OutsideTheScreen(layout);
    if (!refusal) refusal = ActedOn(layout);
    if (!refusal) refusal = ExpansionFault(layout);
    return refusal;
}

// The template of the rows, the last ones left out while the board's lines cannot hold them; live
// fields keep their rows, so with them nothing is left out.
std::variant<WrittenTemplate, ArtRefusal> WriteRows(ArtRows& art, const ArtLayout& layout, bool keepMacros,
                                                    std::string& messages) {
    const size_t count = art.rows.size();
    std::string why;
    for (size_t rows = count;; --rows) {
        std::variant<WrittenTemplate, ArtRefusal> written = WriteArtTemplate(std::span(art.rows).first(rows), layout);
        if (const ArtRefusal* refused = std::get_if<ArtRefusal>(&written)) {
            if (keepMacros || rows == 1) return written;
            if (why.empty()) why = refused->message;
            continue;
        }
        if (rows < count)
            messages.insert(
                0, LeftOut(art.first + static_cast<int32_t>(rows) + 1, art.first + static_cast<int32_t>(count), why));
        art.rows.resize(rows);
        return written;
    }
}

// The importer and the check never disagree: a finding of --check (with the samples) in the
// template is the art's refusal, at the row and column of the art that the finding's line draws
// there. Of a line's findings the one of the earliest family is the cause (a line cut at 255
// characters leaves a sequence open). A list area that holds fewer callers than the samples is the
// art's to choose: a warning. How callers' terminals draw the screen is no fault of the board's
// template: --check reports it on the written template, the import does not refuse for it.
std::optional<ArtRefusal> CheckWritten(const WrittenTemplate& written, std::string& messages) {
    CheckInput check;
    check.clock = CheckClock;
    check.ignored.set(static_cast<size_t>(CheckId::Terminals));
    const std::vector<Diagnostic> findings = CheckTemplate(written.bytes, check);
    const Diagnostic* cause = nullptr;
    for (const Diagnostic& found : findings) {
        if (!IsErrorOrWarning(found)) continue;
        if (found.line == written.listAreaNoteLine) {
            messages += found.message + "\n";
        } else if (!cause || std::tie(found.line, found.check) < std::tie(cause->line, cause->check)) {
            cause = &found;
        }
    }
    if (!cause) return std::nullopt;
    const ArtOrigin place = ArtPlaceOf(written, cause->line, cause->column);
    return ArtRefusal{place.row, place.column,
                      "the live macros cannot be kept without a fault in the template: line " +
                          std::to_string(cause->line) + ": " + cause->message + "; move or change the macros near it"};
}

std::optional<ArtRefusal> Verify(std::string_view bytes, std::span<const BoardRow> rows, const ArtLayout& layout,
                                 const CallerDay* callers) {
    const ExpectedScreen expected = ExpectScreen(rows, layout, CheckClock, callers);
    return VerifyArtTemplate(bytes, expected, static_cast<int32_t>(rows.size()) + 1, callers);
}

// The preview with the samples, the given callers and the widest values draws the expected screen.
std::optional<ArtRefusal> SelfCheck(std::string_view bytes, std::span<const BoardRow> rows, const ArtLayout& layout,
                                    const CallerDay* callers) {
    std::optional<ArtRefusal> fault = Verify(bytes, rows, layout, nullptr);
    if (!fault && callers) fault = Verify(bytes, rows, layout, callers);
    if (!fault && layout.block) fault = Verify(bytes, rows, layout, &WidestCallerDay());
    return fault;
}
}  // namespace

std::optional<ArtRefusal> VerifyArtTemplate(std::string_view templateBytes, std::span<const BoardRow> expected,
                                            int32_t cursorRow, const CallerDay* callers) {
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = CheckClock;
    input.callers = callers;
    const RunOutput output = RunQuorvin(input);
    if (output.exitCode != 0)
        return ArtRefusal{0, 0, "the preview of the template ends with exit code " + std::to_string(output.exitCode)};
    for (size_t r = 0; r < ScreenRows; ++r) {
        for (size_t c = 0; c < ScreenColumns; ++c) {
            const ScreenCell want = r < expected.size() ? expected[r][c] : ScreenCell{BlankGlyph, StartAttribute};
            const ScreenCell shown = output.screen.cells[r][c];
            if (shown.glyph == want.glyph && shown.attribute == want.attribute) continue;
            return ArtRefusal{static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1),
                              "shows glyph " + std::to_string(shown.glyph) + " in " + Hex(shown.attribute) +
                                  " instead of glyph " + std::to_string(want.glyph) + " in " + Hex(want.attribute)};
        }
    }
    if (output.screen.row != cursorRow || output.screen.column != 1)
        return ArtRefusal{0, 0, "the cursor does not end below the art"};
    return std::nullopt;
}

namespace {
// The stages in turn: the rows asked for, the live fields and the caller block, the template, the
// check, and the self-check. Live macros are kept only where the board draws the art cell for cell
// around them: a shape the stages do not foresee is refused with its place, never written wrong.
ArtImport ImportWindow(std::string_view art, const ImportRequest& request) {
    ArtImport result;
    std::optional<ArtRows> cells = RowsToImport(art, request.rows, result.messages);
    if (!cells) return result;
    ArtLayout layout;
    if (request.keepMacros) result.refusal = LayOut(cells->rows, request.callers, layout);
    if (result.refusal) return result;
    if (request.keepMacros) result.map = MapArt(cells->rows, layout, cells->Surprises());
    ClearBlockSpans(cells->rows, layout);
    std::variant<WrittenTemplate, ArtRefusal> written = WriteRows(*cells, layout, request.keepMacros, result.messages);
    if (ArtRefusal* refused = std::get_if<ArtRefusal>(&written)) {
        if (request.keepMacros) result.refusal = std::move(*refused);
        if (!request.keepMacros) result.messages += "nothing could be imported\n";
        return result;
    }
    WrittenTemplate& made = std::get<WrittenTemplate>(written);
    result.messages += made.packing;
    result.blockLength = made.blockLength;
    if (request.keepMacros) result.refusal = CheckWritten(made, result.messages);
    if (!result.refusal) result.fault = SelfCheck(made.bytes, cells->rows, layout, request.callers);
    if (request.keepMacros && result.fault) {
        result.refusal = ArtRefusal{result.fault->row, result.fault->column,
                                    "the live macros cannot be kept without changing the art: this cell " +
                                        result.fault->message + "; move or change the macros near it"};
        result.fault.reset();
    }
    if (result.refusal || result.fault) return result;
    result.rows = static_cast<int32_t>(cells->rows.size());
    result.templateBytes = std::move(made.bytes);
    return result;
}
}  // namespace

ArtImport ImportArt(std::string_view art, const ImportRequest& request) {
    ArtImport result = ImportWindow(art, request);
    // The stages count the window's rows; the art's lie further down by the rows above it.
    const int32_t above = request.rows ? request.rows->first - 1 : 0;
    for (std::optional<ArtRefusal>* place : {&result.refusal, &result.fault})
        if (*place && (*place)->row > 0) (*place)->row += above;
    if (result.map) MoveMapDown(*result.map, above);
    if (!result.blockLength.empty() && result.map && result.map->block) {
        const CallerBlock& block = *result.map->block;
        result.blockLength =
            RowsText(block.firstRow, block.firstRow + block.height - 1) + ": " + result.blockLength + "\n";
    }
    return result;
}

// A plain row count N stands for the window 1 to N.
ArtImport ImportArt(std::string_view art, std::optional<uint8_t> rowsAsked) {
    ImportRequest request;
    if (rowsAsked) request.rows = ArtRowWindow{1, *rowsAsked};
    return ImportArt(art, request);
}

ToolResult RunImportArtCommand(const ImportArtOptions& options, std::string_view art) {
    return ReportArtImport(options, ImportArt(art, options.request));
}

ToolResult ReportArtImport(const ImportArtOptions& options, ArtImport imported) {
    ToolResult result;
    const std::string name = SafeFileName(options.artPath) + ": ";
    const auto add = [&](const std::string& lines) {
        for (size_t start = 0; start < lines.size();) {
            const size_t end = lines.find('\n', start);
            result.messages += name + lines.substr(start, end - start + 1);
            start = end + 1;
        }
    };
    add(imported.messages);
    if (imported.map && !options.quiet) add(MapLines(*imported.map));
    add(imported.blockLength);
    if (imported.map) add(WarningLines(*imported.map));
    if (imported.refusal) {
        result.exitCode = ExitDataError;
        result.messages += name + "nothing written: " + imported.refusal->Text() + "\n";
    } else if (imported.fault) {
        result.exitCode = ExitSoftwareFault;
        result.messages += name + "internal error, nothing written: " + imported.fault->Text() + "\n";
    } else if (imported.rows == 0) {
        result.exitCode = ExitDataError;
    } else {
        result.bytes = std::move(imported.templateBytes);
    }
    return result;
}
