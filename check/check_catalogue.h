#pragma once
// The authoring checks of quorvin-render --check, by the names their diagnostics carry, and the
// form of one diagnostic: FILE:LINE:COLUMN: SEVERITY: MESSAGE [CHECK].

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class CheckId : uint8_t {
    LineEnds,
    Encoding,
    LineLength,
    LineCount,
    Marker,
    Directive,
    Macro,
    Percent,
    Escape,
    Layout,
    EndOfFile
};

struct CheckEntry {
    CheckId id;
    std::string_view name;
    std::string_view finds;
};

// clang-format off
inline constexpr std::array<CheckEntry, 11> CheckCatalogue = {{
    {CheckId::LineEnds,   "line-ends",   "LF without CR: the board reads such a file as one line"},
    {CheckId::Encoding,   "encoding",    "UTF-8 characters, which the board shows as two to four code-page-437 glyphs"},
    {CheckId::LineLength, "line-length", "a line over 255 characters, and what is lost with its end"},
    {CheckId::LineCount,  "line-count",  "more than 50 lines: the template error for line 51"},
    {CheckId::Marker,     "marker",      "missing, misspelt, repeated and misordered section markers"},
    {CheckId::Directive,  "directive",   "template errors of SHOW, BULL and ONLINE lines; text read as a directive"},
    {CheckId::Macro,      "macro",       "misspelt macros, a missing \")\", bad widths, a sixth use in a line"},
    {CheckId::Percent,    "percent",     "wrong argument counts, a missing \")\", bar width 0, calls left as text"},
    {CheckId::Escape,     "escape",      "unknown finals, three-digit numbers, open sequences, off-screen moves"},
    {CheckId::Layout,     "layout",      "lines that wrap or fill all 80 columns, reports taller than the screen"},
    {CheckId::EndOfFile,  "end-of-file", "bytes after byte 26 (Ctrl-Z) that are no SAUCE record"},
}};
// clang-format on

constexpr std::string_view CheckName(CheckId id) { return CheckCatalogue[static_cast<size_t>(id)].name; }

enum class Severity : uint8_t { Error, Warning, Note };
inline constexpr std::array<std::string_view, 3> SeverityNames = {"error", "warning", "note"};

struct Diagnostic {
    int32_t line;    // as the board counts lines, from 1
    int32_t column;  // 1-based byte of the line as read; 0 when none applies
    Severity severity;
    CheckId check;
    std::string message;
};
// An error or a warning makes --check fail; a note does not.
inline bool IsErrorOrWarning(const Diagnostic& diagnostic) { return diagnostic.severity != Severity::Note; }

// One line, without its line end.
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);
