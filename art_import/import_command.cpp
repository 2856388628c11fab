#include "art_import/import_command.h"
#include "text/hex_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "art_import/art_canvas.h"
#include "art_import/template_writer.h"
#include "run/program_run.h"
#include "text/exit_codes.h"

namespace {
constexpr ClockReading CheckClock{2024, 3, 21, 9, 5};  // the art draws nothing that depends on it

TextAttribute BoardAttribute(const ArtCell& cell) {
    return static_cast<TextAttribute>(cell.foreground | (cell.background & 7) << BackgroundShift |
                                      (cell.blink ? BlinkBit : 0));
}

// Why the board cannot show row `r` of the canvas as the art has it; empty when it can.
std::string RowFault(const ArtCanvas& canvas, int32_t r) {
    if (static_cast<size_t>(r) >= canvas.rows.size()) return {};
    const ArtRow& row = canvas.rows[static_cast<size_t>(r)];
    for (int32_t c = 0; c < CanvasColumns; ++c) {
        const ArtCell& cell = row.cells[static_cast<size_t>(c)];
        const std::string where = "row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1);
        if (cell.background >= 8) return where + " has a bright background, which the board cannot show";
        if (!BoardDrawsGlyph(cell.glyph)) {
            return where + " holds glyph " + std::to_string(cell.glyph) +
                   ", which the board acts on instead of drawing";
        }
    }
    if (row.firstBeyond >= 0) {
        return "row " + std::to_string(r + 1) + " draws in column " + std::to_string(row.firstBeyond + 1) +
               ", beyond the board's 80 columns";
    }
    return {};
}

BoardRow ToBoardRow(const ArtCanvas& canvas, int32_t r) {
    BoardRow out;
    ArtRow empty;
    const ArtRow& row = static_cast<size_t>(r) < canvas.rows.size() ? canvas.rows[static_cast<size_t>(r)] : empty;
    for (size_t c = 0; c < ScreenColumns; ++c) out[c] = {row.cells[c].glyph, BoardAttribute(row.cells[c])};
    return out;
}

std::string Hex(uint8_t value) { return HexText(value, 2); }

std::string LeftOut(int32_t first, int32_t last, const std::string& why) {
    const std::string rows = first == last ? "row " + std::to_string(first)
                                           : "rows " + std::to_string(first) + " to " + std::to_string(last);
    return rows + " left out: " + why + "\n";
}
}  // namespace

std::string VerifyArtTemplate(std::string_view templateBytes, std::span<const BoardRow> rows) {
    RunInput input;
    input.templateBytes = templateBytes;
    input.clock = CheckClock;
    const RunOutput output = RunQuorvin(input);
    if (output.exitCode != 0)
        return "the preview of the template ends with exit code " + std::to_string(output.exitCode);
    for (size_t r = 0; r < ScreenRows; ++r) {
        for (size_t c = 0; c < ScreenColumns; ++c) {
            const ScreenCell expected = r < rows.size() ? rows[r][c] : ScreenCell{BlankGlyph, StartAttribute};
            const ScreenCell shown = output.screen.cells[r][c];
            if (shown.glyph == expected.glyph && shown.attribute == expected.attribute) continue;
            return "row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) + " shows glyph " +
                   std::to_string(shown.glyph) + " in " + Hex(shown.attribute) + " instead of glyph " +
                   std::to_string(expected.glyph) + " in " + Hex(expected.attribute);
        }
    }
    if (output.screen.row != rows.size() + 1 || output.screen.column != 1)
        return "the cursor does not end below the art";
    return {};
}

ArtImport ImportArt(std::string_view art, std::optional<uint8_t> rowsAsked) {
    ArtImport result;
    const ArtCanvas canvas = DrawArt(art);
    if (canvas.rowCount == 0) {
        result.messages = "the art draws nothing\n";
        return result;
    }
    const int32_t wanted = std::min<int32_t>(rowsAsked.value_or(MaxArtRows), canvas.rowCount);
    int32_t fitting = 0;
    std::string fault;
    while (fitting < wanted && (fault = RowFault(canvas, fitting)).empty()) ++fitting;
    if (fitting < wanted) result.messages += LeftOut(fitting + 1, wanted, fault);
    if (!rowsAsked && canvas.rowCount > wanted) {
        result.messages += LeftOut(wanted + 1, canvas.rowCount,
                                   "the screen shows " + std::to_string(MaxArtRows) + " rows of art without scrolling");
    }

    std::vector<BoardRow> rows;
    for (int32_t r = 0; r < fitting; ++r) rows.push_back(ToBoardRow(canvas, r));
    std::optional<std::string> written;
    size_t count = rows.size();
    for (; count > 0 && !(written = WriteArtTemplate(std::span(rows).first(count))); --count) {}
    if (count < rows.size()) {
        result.messages.insert(0,
                               LeftOut(static_cast<int32_t>(count) + 1, fitting,
                                       "drawing them would take more than the template's 50 lines of 255 characters"));
    }
    if (!written) {
        result.messages += "nothing could be imported\n";
        return result;
    }
    result.rows = static_cast<int32_t>(count);
    result.templateBytes = std::move(*written);
    result.selfCheck = VerifyArtTemplate(result.templateBytes, std::span(rows).first(count));
    return result;
}

ToolResult RunImportArtCommand(const ImportArtOptions& options, std::string_view art) {
    ToolResult result;
    ArtImport imported = ImportArt(art, options.rows);
    const std::string name = ShownName(options.artPath) + ": ";
    size_t start = 0;
    while (start < imported.messages.size()) {
        const size_t end = imported.messages.find('\n', start);
        result.messages += name + imported.messages.substr(start, end - start + 1);
        start = end + 1;
    }
    if (imported.rows == 0) {
        result.exitCode = ExitDataError;
    } else if (!imported.selfCheck.empty()) {
        result.exitCode = ExitSoftwareFault;
        result.messages += name + "internal error, nothing written: " + imported.selfCheck + "\n";
    } else {
        result.bytes = std::move(imported.templateBytes);
    }
    return result;
}
