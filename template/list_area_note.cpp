/*
 * Writes the note as one fixed sentence and reads it back by collecting its numbers and comparing
 * the rewritten sentence with the line.
 */
#include "template/list_area_note.h"

#include <array>

std::string WriteListAreaNote(const ListAreaNote& note) {
    return "list area: rows " + std::to_string(note.firstRow) + " to " + std::to_string(note.lastRow) +
           "; callers it holds: " + std::to_string(note.capacity) + "; rows a caller: " + std::to_string(note.height);
}

// The four numbers of the line, read back; the line is the note when writing them gives it again.
std::optional<ListAreaNote> ReadListAreaNote(std::string_view line) {
    std::array<int32_t, 4> numbers{};
    size_t found = 0;
    for (size_t i = 0; i < line.size();) {
        if (line[i] < '0' || line[i] > '9') {
            ++i;
            continue;
        }
        int32_t value = 0;
        // The bound ends a number after at most six significant digits, so value cannot overflow:
        // 1234567 is read as 123456 and then 7.
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && value < 100000; ++i)
            value = value * 10 + (line[i] - '0');
        if (found == numbers.size()) return std::nullopt;
        numbers[found++] = value;
    }
    if (found != numbers.size()) return std::nullopt;
    const ListAreaNote note{numbers[0], numbers[1], numbers[2], numbers[3]};
    // Rejects lines with four numbers but other wording, signs or leading zeros, such as 05 for 5.
    if (WriteListAreaNote(note) != line) return std::nullopt;
    return note;
}
