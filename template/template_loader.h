#pragma once
// Reads "quorvin.frm" into the board, finds its directives (SHOW, BULL, ONLINE) and section
// markers, and ends the run with a two-line template error when the template is faulty.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "terminal/terminal.h"
#include "text/short_text.h"

struct Board;

inline constexpr int16_t TemplateLineCapacity = 50;
inline constexpr const char* TemplateFileName = "quorvin.frm";

struct TemplateLines {
    std::array<ShortText, TemplateLineCapacity> lines;  // line i of the file at index i - 1
};

// Line number 1..lineCount.
inline const ShortText& TemplateLine(const TemplateLines& lines, int16_t number) {
    return lines.lines[static_cast<size_t>(number - 1)];
}

struct TemplateLayout {
    int16_t lineCount = 0;
    int16_t headerBeginLine = -1;  // -1 while none was found
    int16_t userLine = -1;
    int16_t headerEndLine = -1;
    int16_t skipLine = -1;  // lineCount + 1 when the file has none
    int16_t showValue = 0;
    ShortText bulletinValue;
    ShortText onlineLine;          // the line printed for callers who are on line
    int16_t onlineLineNumber = 0;  // the template line it came from, 0 without one
};

enum class DirectiveKind : uint8_t { None, Show, Bull, Online };
inline constexpr std::string_view DirectiveKeywords[] = {"", "SHOW", "BULL", "ONLINE"};
// Whether a line whose first non-blank character is `upper` (upper-cased) can hold a directive:
// that character begins a keyword.
constexpr bool IsDirectiveLead(uint8_t upper) {
    for (const std::string_view keyword : DirectiveKeywords)
        if (!keyword.empty() && upper == static_cast<uint8_t>(keyword.front())) return true;
    return false;
}

// The column of a template error that names its line only.
inline constexpr int16_t NoColumn = -1;

// What the loader reads from one line as a directive. With `faulty` the line is a template
// error: `column` is its column, NoColumn when the error names the line only.
struct DirectiveReading {
    DirectiveKind kind = DirectiveKind::None;
    bool faulty = false;
    int16_t column = NoColumn;
    int16_t showValue = 0;
    ShortText value;  // BULL: the bulletin name; ONLINE: the line for callers on line
};
DirectiveReading ReadDirective(const ShortText& line);

enum class MarkerKind : int8_t { None = -1, HeaderBegin, User, HeaderEnd, Skip };
inline constexpr std::string_view MarkerTexts[] = {"[HEADER_BEGIN]", "[USER]", "[HEADER_END]", "[SKIP]"};
// A line can be a marker only when its first non-blank character is this one.
inline constexpr uint8_t MarkerLead = '[';
static_assert([] {
    for (const std::string_view marker : MarkerTexts)
        if (static_cast<uint8_t>(marker.front()) != MarkerLead) return false;
    return true;
}());
// The line as the marker test sees it: upper case, every blank removed.
ShortText MarkerKey(const ShortText& line);
MarkerKind ReadMarker(const ShortText& line);

// The loader's verdict on a table of lines, without any effect: the layout, read on past a faulty
// line (whose directive counts for nothing), and the template error the loader stops with.
struct TemplateErrorPlace {
    int16_t line;
    int16_t column;  // NoColumn: the error names the line only
};
struct LayoutReading {
    TemplateLayout layout;  // skipLine is lineCount + 1 without [SKIP]; a missing marker stays -1
    std::optional<TemplateErrorPlace> error;
    // The layout as the board reads the template once its error is mended, each missing marker
    // added where it changes the least: [HEADER_BEGIN] before the first line, [HEADER_END] after
    // the last (at [SKIP] when [SKIP] follows [USER]), [USER] at [HEADER_END] (every line of the
    // report printed once, as the header). Equal to `layout` when no marker is missing.
    TemplateLayout mended;
};
// Lines 1..lines.size() (at most TemplateLineCapacity) as LoadTemplate reads them.
LayoutReading ReadTemplateLayout(std::span<const ShortText> lines);

// Reads the board's template source into its lines and layout; a faulty template ends the run,
// unless the run's record reads past template errors: then the run goes on with the mended layout.
void LoadTemplate(Board& board);
// Closes a template file that a stop left open; the loaded lines and layout stay readable.
void CloseTemplateFile(Board& board);
// column NoColumn: "Error in quorvin.frm in line N."; otherwise "Error in quorvin.frm in N:C.".
// Then "Please inform sysop." and the run ends with exit code 0.
[[noreturn]] void ReportTemplateError(Terminal& terminal, TemplateErrorPlace place);
