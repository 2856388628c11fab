/*
 * Turns offsets into lines and columns by binary search over line starts, and splits a text into
 * such lines in one pass.
 */
#include "text/line_index.h"

#include <algorithm>

#include "text/control_bytes.h"

size_t LineIndex::LinesBeginningBy(size_t offset) const {
    // The first line starting after the offset has as its index the count wanted: with starts 0, 5
    // and 9, offset 5 gives 2.
    const auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                        [](size_t at, const LineSpan& line) { return at < line.start; });
    return static_cast<size_t>(after - lines.begin());
}

LinePlace LineIndex::PlaceOf(size_t offset) const {
    const size_t count = LinesBeginningBy(offset);
    const size_t start = count == 0 ? 0 : lines[count - 1].start;
    return {static_cast<int32_t>(std::max<size_t>(count, 1)), static_cast<int32_t>(offset - start + 1)};
}

std::vector<LineSpan> EditorLines(std::string_view text) {
    std::vector<LineSpan> lines;
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<uint8_t>(text[at]);
        if (byte != ControlByte::LineFeed && byte != ControlByte::CarriageReturn) continue;
        lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(at)});
        // The LF of a CR LF is skipped, or it would end a second, empty line.
        if (byte == ControlByte::CarriageReturn && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        start = at + 1;
    }
    lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(text.size())});
    return lines;
}
