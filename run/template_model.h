#pragma once
// The template as the tools read it beside the board: every line with where its bytes lie, which
// section prints each line by the loader's layout, and a printed line's expansion in its section.
// The checks and the editor server read the template through it.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "macros/board_records.h"
#include "template/template_loader.h"
#include "text/line_index.h"
#include "text/short_text.h"

struct FileLines {
    // Where each line's bytes lie, as the board's reader delivers it: its content ends at the CR,
    // the end-of-file mark or the end of the data. 8 bytes a line: the reader stops a little past
    // 1 MiB, and a file of a byte per line costs no more.
    std::vector<LineSpan> lines;   // every line, also past the 50th
    std::vector<ShortText> texts;  // the texts of the lines the board holds, the first 50: a text
                                   // for every line would cost 256 bytes for each line of two
    size_t readEnd;                // where reading stopped: the end-of-file mark or the end
    bool overReadLimit;            // the board stops reading before the end, past TextFileReadLimit

    // The board's lines as the places of the findings count them.
    LineIndex Index() const { return LineIndex(lines); }
};

// Every line of the bytes as the board's reader delivers it, also past the 50th.
FileLines ReadLines(std::string_view bytes);

// Which record the expander sees when it expands a printed line.
enum class LineState : uint8_t { NotPrinted, Header, PastCaller, OnlineLine, Footer };

// The loader's layout of a table of lines, read for the section of each line, with every missing
// marker added as LayoutReading::mended places it.
struct Sections {
    TemplateLayout layout{};

    int16_t Begin() const { return layout.headerBeginLine; }
    int16_t User() const { return layout.userLine; }
    int16_t End() const { return layout.headerEndLine; }
    int16_t Skip() const { return layout.skipLine; }
    bool CallerSectionPrinted() const { return End() - User() >= 2; }
    LineState StateOf(int16_t line) const;
    // Where the board prints the line among the report's lines, for "before" and "after".
    int32_t PrintRank(int16_t line) const;
};
// The sections of lines 1..lines.size() (at most TemplateLineCapacity), read on past a template
// error as the loader reads the template once the error is mended.
Sections SectionsOf(std::span<const ShortText> lines);

struct Expansion {
    ShortText text;
    std::optional<uint8_t> stop;  // the exit code when the expansion ended the run
};

// The caller whose record a line in the state expands with: the day's first caller on line for
// the ONLINE line and the footer, its first past caller elsewhere; none in the header.
const DayCaller* CallerOfState(LineState state, const CallerDay& day);
// A printed line as the board expands it in the state: the day's figures and callers, the
// built-in samples without `callers`.
Expansion ExpandAsPrinted(const ShortText& line, LineState state, const ClockReading& clock,
                          const CallerDay* callers = nullptr);
