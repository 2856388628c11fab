#pragma once
// quorvin-render --import-art ART [--rows N | --rows A-B] [--keep-macros [--callers FILE]]: a
// complete template that draws the art's rows as an art viewer shows them, the typed macros live
// when asked, checked cell by cell against the board's own preview before anything is written.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "art_import/art_map.h"
#include "art_import/template_writer.h"
#include "macros/board_records.h"
#include "text/tool_result.h"

// The art rows that fit the screen without scrolling.
inline constexpr uint8_t MaxArtRows = 24;
// --rows: rows first to last of the art, counted from 1, at most MaxArtRows of them.
struct ArtRowWindow {
    uint16_t first = 1;
    uint16_t last = 1;
};

struct ImportRequest {
    std::optional<ArtRowWindow> rows;  // default: from row 1, as many as fit, at most 24
    bool keepMacros = false;
    const CallerDay* callers = nullptr;  // besides the samples, the callers the self-check shows
};

struct ImportArtOptions {
    std::string artPath;  // the art to turn into a template
    ImportRequest request;
    bool quiet = false;  // no map of the live macros; the warnings stay
};

struct ArtImport {
    int32_t rows = 0;                   // rows imported; 0: nothing could be
    std::string templateBytes;          // with rows
    std::string messages;               // what was drawn otherwise or left out and why, one line each
    std::optional<ArtRefusal> refusal;  // the art cannot follow the rules of live macros: where and why
    std::optional<ArtRefusal> fault;    // the preview draws a cell otherwise than the art: an internal fault
    std::optional<ArtMap> map;          // with live macros: what was understood, and the surprises
    std::string blockLength;            // the caller block's rows and its line against the board's budget, one line
};

ArtImport ImportArt(std::string_view art, const ImportRequest& request);
ArtImport ImportArt(std::string_view art, std::optional<uint8_t> rowsAsked);
// Runs the template through the board's preview with `callers` (nullptr: the samples): nothing
// when it shows `expected` and then blank rows, and the cursor at column 1 of row `cursorRow`;
// otherwise the first difference.
std::optional<ArtRefusal> VerifyArtTemplate(std::string_view templateBytes, std::span<const BoardRow> expected,
                                            int32_t cursorRow, const CallerDay* callers = nullptr);
// `art` is the content of options.artPath.
ToolResult RunImportArtCommand(const ImportArtOptions& options, std::string_view art);
// What the command writes for an import: the template, or the messages and the exit code.
ToolResult ReportArtImport(const ImportArtOptions& options, ArtImport imported);
