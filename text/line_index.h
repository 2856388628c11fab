#pragma once
// The one converter between offsets in a text and places (line, column) in it. Which bytes end a
// line is the maker's: the board's reader ends one at CR (run/template_model.h), an editor at LF,
// CR LF or a lone CR (EditorLines); the index only looks places up in the lines it is given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Where one line's bytes lie: from its start to its content's end (before its line end).
// Offsets of 32 bits: no text the tools hold comes near 4 GiB.
struct LineSpan {
    uint32_t start;
    uint32_t contentEnd;
};

// A place as the findings count it: line and byte column, both from 1.
struct LinePlace {
    int32_t line;
    int32_t column;
};

// A view over lines in order of their starts, the first beginning at 0.
class LineIndex {
public:
    explicit LineIndex(std::span<const LineSpan> spans) : lines(spans) {}

    // How many lines begin at or before the offset: the line holding it, from 1; 0 when none does.
    size_t LinesBeginningBy(size_t offset) const;
    // The line holding the offset and the column there; an offset past a line's content lies in
    // it all the same (a column past its end), and with no lines at all everything is in line 1.
    LinePlace PlaceOf(size_t offset) const;
    // The offset of a place: column 0 (or below) is the line's start, a column past the line's
    // content its content's end; a line past the last is `end` (the text's size), one below 1 is 0.
    size_t OffsetOf(int32_t line, int32_t column, size_t end) const {
        if (line < 1 || lines.empty()) return 0;
        if (static_cast<size_t>(line) > lines.size()) return end;
        const LineSpan& span = lines[static_cast<size_t>(line) - 1];
        if (column < 1) return span.start;
        return std::min<size_t>(span.start + static_cast<size_t>(column) - 1, span.contentEnd);
    }

private:
    std::span<const LineSpan> lines;
};

// The lines of a text as an editor counts them: each ended by LF, CR LF or a lone CR, and the
// last one (empty after a final line end) ended by the text's end.
std::vector<LineSpan> EditorLines(std::string_view text);
