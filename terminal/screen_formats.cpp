/*
 * Dumps a screen as its plain text followed by a grid of its attributes.
 */
#include "terminal/screen_formats.h"
#include "text/hex_text.h"

#include <string>
#include <string_view>

#include "terminal/presenter.h"

namespace {
// Covers both halves: a text row takes at most 241 bytes, an attribute row 160 digits, 79 blanks
// and a newline.
constexpr size_t CellsReserve = ScreenRows * (ScreenColumns * 3 + 1) * 2;
}  // namespace

std::string PresentCells(const ConsoleScreen& screen) {
    std::string out;
    out.reserve(CellsReserve);
    out += PresentPlainText(screen);
    for (const auto& row : screen.cells) {
        for (int column = 0; column < ScreenColumns; ++column) {
            if (column != 0) out += ' ';
            AppendHex(out, row[column].attribute, 2);
        }
        out += '\n';
    }
    return out;
}
