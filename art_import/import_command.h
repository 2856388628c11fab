#pragma once
// quorvin-render --import-art ART [--rows N]: a complete template that draws the art's rows as
// an art viewer shows them, checked cell by cell against the board's own preview.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "art_import/template_writer.h"
#include "process/tool_input.h"

struct ImportArtOptions {
    std::string artPath;          // the art to turn into a template
    std::optional<uint8_t> rows;  // --rows: how many rows of the art; empty: all that fit
};
// The art rows that fit the screen without scrolling.
inline constexpr uint8_t MaxArtRows = 24;

struct ArtImport {
    int32_t rows = 0;           // rows imported; 0: nothing could be
    std::string templateBytes;  // with rows
    std::string messages;       // what was left out and why, one line each
    std::string selfCheck;      // empty when the preview draws every row exactly; else the first difference
};

// The template for the art's first `rowsAsked` rows (default: all that fit, at most 24).
ArtImport ImportArt(std::string_view art, std::optional<uint8_t> rowsAsked);
// Runs the template through the board's preview: empty when it shows `rows` from row 1, blank
// rows below them and the cursor at column 1 under them; otherwise the first difference.
std::string VerifyArtTemplate(std::string_view templateBytes, std::span<const BoardRow> rows);
// `art` is the content of options.artPath.
ToolResult RunImportArtCommand(const ImportArtOptions& options, std::string_view art);
